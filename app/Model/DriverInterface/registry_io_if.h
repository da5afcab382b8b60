#pragma once

#include <cstdint>
#include <string>

// Predefined root keys, passed as integers.
using RegistryRootKey = std::uint32_t;
inline constexpr RegistryRootKey kHkeyCurrentUser = 0x80000001u;
inline constexpr RegistryRootKey kHkeyLocalMachine = 0x80000002u;

// One value of one key. Every failure is raised as one of the exceptions of
// persistence_exceptions.h; nothing is cached.
class RegistryIOIF {
public:
    virtual ~RegistryIOIF() = default;

    virtual std::uint32_t readRegistryDword(const std::u16string& keyPath, const std::u16string& valueName,
                                            RegistryRootKey root) = 0;
    virtual std::u16string readRegistryRegSz(const std::u16string& keyPath, const std::u16string& valueName,
                                             RegistryRootKey root) = 0;
    virtual void writeRegistryDword(const std::u16string& keyPath, const std::u16string& valueName, std::int64_t value,
                                    RegistryRootKey root) = 0;
    virtual void writeRegistryRegSz(const std::u16string& keyPath, const std::u16string& valueName,
                                    const std::u16string& value, RegistryRootKey root) = 0;
    // Deletes the named value, never the key.
    virtual void deleteRegistryKey(const std::u16string& keyPath, const std::u16string& valueName,
                                   RegistryRootKey root) = 0;
};

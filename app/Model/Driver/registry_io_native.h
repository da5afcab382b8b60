#pragma once

#include "Model/DriverInterface/registry_io_if.h"

#include <cstdint>
#include <memory>
#include <string>

// Win32 result codes and constants the registry driver works with.
namespace registry_native {
inline constexpr long kSuccess = 0;
inline constexpr long kFileNotFound = 2;
inline constexpr long kAccessDenied = 5;
inline constexpr long kMoreData = 234;

inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWrite = 0x20006;
inline constexpr std::uint32_t kKeySetValue = 0x0002;

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
} // namespace registry_native

// One open registry key, closed by the destructor. The calls mirror the Win32 registry
// functions and return their result codes: on Windows they are the Win32 registry, elsewhere
// a stand-in that keeps each root key in a file below the user's configuration folder.
class NativeRegistryKey {
public:
    NativeRegistryKey();
    ~NativeRegistryKey();
    NativeRegistryKey(const NativeRegistryKey&) = delete;
    NativeRegistryKey& operator=(const NativeRegistryKey&) = delete;

    long open(RegistryRootKey root, const std::u16string& keyPath, std::uint32_t access);
    // Opens the key, creating it and any missing parent keys first.
    long create(RegistryRootKey root, const std::u16string& keyPath, std::uint32_t access);

    // With no data buffer only the type and size are reported. A buffer smaller than the
    // value gives kMoreData and the needed size.
    long queryValue(const std::u16string& name, std::uint32_t& type, std::uint8_t* data, std::uint32_t& size) const;
    long setValue(const std::u16string& name, std::uint32_t type, const std::uint8_t* data, std::uint32_t size);
    long deleteValue(const std::u16string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

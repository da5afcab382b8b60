#pragma once

#include "Model/DriverInterface/registry_io_if.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The bytes of a REG_SZ value: the text in UTF-16 little endian with its terminating zero.
inline std::vector<std::uint8_t> regSzBytes(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text + u'\0') {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// A test-only key below Software\ZeltTest of the user's root (and, where a test plants there, of
// the machine's root), removed with everything below it at the end. Off Windows the registry
// stand-in is pointed at a fresh temporary configuration folder.
class ScratchRegistryKey {
public:
    struct Raw {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        bool operator==(const Raw&) const = default;
    };

    ScratchRegistryKey();
    ~ScratchRegistryKey();
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

    const std::u16string& path() const { return _path; }
    std::u16string below(const std::u16string& subPath) const { return _path + u"\\" + subPath; }

    // Stores a value exactly as given, creating its key.
    void plant(const std::u16string& keyPath, const std::u16string& name, std::uint32_t type,
               const std::vector<std::uint8_t>& data, RegistryRootKey root = kHkeyCurrentUser);
    // Creates the key and shuts this user out of it.
    void deny(const std::u16string& keyPath);
    std::optional<Raw> raw(const std::u16string& keyPath, const std::u16string& name);
    bool exists(const std::u16string& keyPath);

private:
    std::u16string _path;
    std::vector<std::u16string> _denied;
    std::filesystem::path _configFolder;
    std::optional<std::string> _previousConfigHome;
};

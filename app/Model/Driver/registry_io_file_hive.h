#pragma once

#include "Model/DriverInterface/registry_io_if.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

struct RegistryHiveValue {
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct RegistryHiveKey {
    std::u16string path;
    // Opening the key is refused, as a key whose security lets this user in no further.
    bool denied = false;
    std::vector<RegistryHiveValue> values;

    RegistryHiveValue* findValue(const std::u16string& name);
};

// One root key of the registry stand-in, kept as one text file below the user's
// configuration folder. Key paths and value names compare without case for ASCII letters,
// as the Win32 registry does; values keep any type and any bytes.
class RegistryHive {
public:
    // The root key's file, or an empty path for a root key the stand-in does not have.
    static std::filesystem::path fileOf(RegistryRootKey root);
    // A path is empty (the root key itself) or names separated by single backslashes.
    static bool isValidPath(const std::u16string& keyPath);

    // A missing file is an empty hive; false when the file cannot be read or parsed.
    bool load(const std::filesystem::path& file);
    // Writes a temporary file beside the hive and renames it over the old one.
    bool save(const std::filesystem::path& file) const;

    RegistryHiveKey* findKey(const std::u16string& keyPath);
    // The nearest key at or above the path that exists; the root key always does.
    RegistryHiveKey& nearestExistingKey(const std::u16string& keyPath);
    // Adds the key and its missing parents.
    RegistryHiveKey& addKey(const std::u16string& keyPath);

private:
    std::vector<RegistryHiveKey> _keys;
    // Position in _keys of each key, by its path with ASCII letters folded.
    std::unordered_map<std::u16string, std::size_t> _index;
};

/*
 * Implements ScratchRegistryKey for the file-backed hive. The constructor makes a private
 * temporary folder and points XDG_CONFIG_HOME at it, so every hive file lands there. The
 * destructor restores or unsets the previous value and removes the folder, which makes nested
 * instances give back the outer instance's folder. The key path is fixed because each instance has
 * a folder of its own.
 */
#include "Model/Driver/tests/registry_scratch_key.h"

#include "Model/Driver/registry_io_file_hive.h"

#include <cstdlib>
#include <stdexcept>

ScratchRegistryKey::ScratchRegistryKey() : _path(u"Software\\ZeltTest\\scratch")
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zt-registry-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    _configFolder = pattern;
    if (const char* previous = std::getenv("XDG_CONFIG_HOME"))
        _previousConfigHome = previous;
    ::setenv("XDG_CONFIG_HOME", _configFolder.c_str(), 1);
}

ScratchRegistryKey::~ScratchRegistryKey()
{
    if (_previousConfigHome)
        ::setenv("XDG_CONFIG_HOME", _previousConfigHome->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    // Removal errors go into an error_code instead of an exception, so the destructor cannot
    // throw.
    std::filesystem::remove_all(_configFolder, ignored);
}

void ScratchRegistryKey::deny(const std::u16string& keyPath)
{
    // Marks the key denied by editing the hive file directly; a hive that fails to load or save
    // throws instead of being overwritten.
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    RegistryHive hive;
    if (!hive.load(file))
        throw std::runtime_error("cannot load the hive");
    hive.addKey(keyPath).denied = true;
    if (!hive.save(file))
        throw std::runtime_error("cannot save the hive");
    _denied.push_back(keyPath);
}

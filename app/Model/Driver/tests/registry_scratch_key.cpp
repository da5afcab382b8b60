/*
 * Implements the ScratchRegistryKey helpers that work through NativeRegistryKey instead of
 * RegistryIO, so tests can plant and inspect values byte for byte.
 */
#include "Model/Driver/tests/registry_scratch_key.h"

#include "Model/Driver/registry_io_native.h"

#include <stdexcept>

using namespace registry_native;

// Throws instead of returning a status, so a failed setup stops the test instead of letting it
// check the wrong state.
void ScratchRegistryKey::plant(const std::u16string& keyPath, const std::u16string& name, std::uint32_t type,
                               const std::vector<std::uint8_t>& data, RegistryRootKey root)
{
    NativeRegistryKey key;
    if (key.create(root, keyPath, kKeyWrite) != kSuccess ||
        key.setValue(name, type, data.data(), static_cast<std::uint32_t>(data.size())) != kSuccess)
        throw std::runtime_error("cannot plant a registry value");
}

std::optional<ScratchRegistryKey::Raw> ScratchRegistryKey::raw(const std::u16string& keyPath,
                                                               const std::u16string& name)
{
    NativeRegistryKey key;
    Raw raw;
    // The first query, with a null buffer, only reports the size; the second fills a buffer of
    // that size. The vector is resized again to the size the second query reports, and a missing
    // key or value gives nullopt.
    std::uint32_t size = 0;
    if (key.open(kHkeyCurrentUser, keyPath, kKeyRead) != kSuccess ||
        key.queryValue(name, raw.type, nullptr, size) != kSuccess)
        return std::nullopt;
    raw.data.resize(size);
    if (key.queryValue(name, raw.type, raw.data.data(), size) != kSuccess)
        return std::nullopt;
    raw.data.resize(size);
    return raw;
}

// Opens for reading only under the user's root and reports whether that open succeeded.
bool ScratchRegistryKey::exists(const std::u16string& keyPath)
{
    NativeRegistryKey key;
    return key.open(kHkeyCurrentUser, keyPath, kKeyRead) == kSuccess;
}

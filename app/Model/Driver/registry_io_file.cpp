/*
 * Implements NativeRegistryKey over hive files and answers with the same Win32 result codes as the
 * Windows build. Opening only checks the path, creates the key if asked, and records the file and
 * key path. Each later query, set or delete reloads the whole hive, finds the key again and, for a
 * change, saves the file. Nothing stays in memory between calls, so changes made by other programs
 * are seen, and a key removed in the meantime gives kKeyDeleted.
 */
#include "Model/Driver/registry_io_file_hive.h"
#include "Model/Driver/registry_io_native.h"

#include <algorithm>

using namespace registry_native;

namespace {

// Win32 codes the stand-in answers with where the Win32 registry would.
constexpr long kInvalidHandle = 6;
constexpr long kBadPathname = 161;
constexpr long kBadDatabase = 1009;
constexpr long kIoFailed = 1016;
constexpr long kKeyDeleted = 1018;

} // namespace

struct NativeRegistryKey::Impl {
    std::filesystem::path file;
    std::u16string path;
    bool opened = false;

    // Runs one change or look-up on the freshly loaded key; nothing is kept between calls.
    template <class Action>
    long withKey(bool save, Action action)
    {
        RegistryHive hive;
        if (!opened)
            return kInvalidHandle;
        if (!hive.load(file))
            return kBadDatabase;
        // The root key's empty path is added in memory if the file lacks it, so it always
        // resolves; any other key must still be in the file.
        RegistryHiveKey* key = path.empty() ? &hive.nearestExistingKey(path) : hive.findKey(path);
        if (!key)
            return kKeyDeleted;
        const long result = action(*key);
        // Only a successful change is written back; a failed save turns the result into kIoFailed,
        // though the change had succeeded in memory.
        if (result == kSuccess && save && !hive.save(file))
            return kIoFailed;
        return result;
    }

    long openOrCreate(RegistryRootKey root, const std::u16string& keyPath, bool createMissing)
    {
        const auto hiveFile = RegistryHive::fileOf(root);
        if (hiveFile.empty())
            return kInvalidHandle;
        if (!RegistryHive::isValidPath(keyPath))
            return kBadPathname;
        RegistryHive hive;
        if (!hive.load(hiveFile))
            return kBadDatabase;
        const RegistryHiveKey& nearest = hive.nearestExistingKey(keyPath);
        // The nearest key sits at or above keyPath, so equal lengths mean it is the key itself:
        // for A\B\C with only A present, the lengths are 1 and 5.
        const bool exists = nearest.path.size() == keyPath.size();
        // A missing key is not found whatever its parent allows; creating it needs the parent.
        if (!exists && !createMissing)
            return kFileNotFound;
        // Only the nearest key's flag is checked: a denied existing key refuses opening, and a
        // denied parent refuses creating a key below it.
        if (nearest.denied)
            return kAccessDenied;
        if (!exists) {
            hive.addKey(keyPath);
            if (!hive.save(hiveFile))
                return kIoFailed;
        }
        file = hiveFile;
        path = keyPath;
        opened = true;
        return kSuccess;
    }
};

NativeRegistryKey::NativeRegistryKey() : _impl(std::make_unique<Impl>()) {}

NativeRegistryKey::~NativeRegistryKey() = default;

long NativeRegistryKey::open(RegistryRootKey root, const std::u16string& keyPath, std::uint32_t)
{
    return _impl->openOrCreate(root, keyPath, false);
}

long NativeRegistryKey::create(RegistryRootKey root, const std::u16string& keyPath, std::uint32_t)
{
    return _impl->openOrCreate(root, keyPath, true);
}

long NativeRegistryKey::queryValue(const std::u16string& name, std::uint32_t& type, std::uint8_t* data,
                                   std::uint32_t& size) const
{
    return _impl->withKey(false, [&](RegistryHiveKey& key) {
        const RegistryHiveValue* value = key.findValue(name);
        if (!value)
            return kFileNotFound;
        const auto needed = static_cast<std::uint32_t>(value->data.size());
        type = value->type;
        // A null data pointer is a size query and succeeds. A short buffer gets kMoreData, with
        // size set to the needed byte count and nothing copied.
        if (data && size < needed) {
            size = needed;
            return kMoreData;
        }
        size = needed;
        if (data)
            std::copy(value->data.begin(), value->data.end(), data);
        return kSuccess;
    });
}

long NativeRegistryKey::setValue(const std::u16string& name, std::uint32_t type, const std::uint8_t* data,
                                 std::uint32_t size)
{
    return _impl->withKey(true, [&](RegistryHiveKey& key) {
        RegistryHiveValue* value = key.findValue(name);
        if (!value)
            value = &key.values.emplace_back(RegistryHiveValue{name, 0, {}});
        value->type = type;
        value->data.assign(data, data + size);
        return kSuccess;
    });
}

long NativeRegistryKey::deleteValue(const std::u16string& name)
{
    return _impl->withKey(true, [&](RegistryHiveKey& key) {
        const RegistryHiveValue* value = key.findValue(name);
        if (!value)
            return kFileNotFound;
        key.values.erase(key.values.begin() + (value - key.values.data()));
        return kSuccess;
    });
}

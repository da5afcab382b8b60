/*
 * Keeps registry values in a map keyed by root, key and name, each value being either a 32-bit
 * number or a UTF-16 string. Reads throw KeyNotFound when the entry is absent and GeneralException
 * when the stored alternative differs from the one asked for. Writes replace any existing entry of
 * either type, unless failWrites makes them throw AccessDenied. Deleting removes one value by the
 * same triple and throws when nothing was there.
 */
#pragma once

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/DriverInterface/registry_io_if.h"

#include <map>
#include <tuple>
#include <variant>

// In-memory registry: values by (root, key, name); a DWORD read of a string fails as the real one does.
class FakeRegistryIO : public RegistryIOIF {
public:
    using Value = std::variant<std::uint32_t, std::u16string>;
    using Id = std::tuple<RegistryRootKey, std::u16string, std::u16string>;

    // Tests may seed or inspect this directly; the tuple puts root first, so ids are built as
    // {root, key, name}, not in parameter order.
    std::map<Id, Value> values;
    // Only the two writes check this; reads and deletes are unaffected.
    bool failWrites = false;

    std::uint32_t readRegistryDword(const std::u16string& key, const std::u16string& name,
                                    RegistryRootKey root) override
    {
        const Value& v = find(key, name, root);
        if (!std::holds_alternative<std::uint32_t>(v))
            throw GeneralException("Failed to read registry value or Other class");
        return std::get<std::uint32_t>(v);
    }
    std::u16string readRegistryRegSz(const std::u16string& key, const std::u16string& name,
                                     RegistryRootKey root) override
    {
        const Value& v = find(key, name, root);
        if (!std::holds_alternative<std::u16string>(v))
            throw GeneralException("Failed to read registry value.");
        return std::get<std::u16string>(v);
    }
    void writeRegistryDword(const std::u16string& key, const std::u16string& name, std::int64_t value,
                            RegistryRootKey root) override
    {
        if (failWrites)
            throw AccessDenied("Failed to open registry key.");
        // The 64-bit value is narrowed to 32 bits, so 4294967296 is stored as 0.
        values[{root, key, name}] = static_cast<std::uint32_t>(value);
    }
    void writeRegistryRegSz(const std::u16string& key, const std::u16string& name, const std::u16string& value,
                            RegistryRootKey root) override
    {
        if (failWrites)
            throw AccessDenied("Failed to open registry key.");
        values[{root, key, name}] = value;
    }
    void deleteRegistryKey(const std::u16string& key, const std::u16string& name, RegistryRootKey root) override
    {
        // For a map, erase returns 0 or 1, so 0 means no value had this id.
        if (values.erase({root, key, name}) == 0)
            throw GeneralException("Delete registry key failed. Error code: 2");
    }

private:
    // Returns a reference into values, which a later write to or erase of the same id changes or
    // invalidates; callers copy out before returning.
    const Value& find(const std::u16string& key, const std::u16string& name, RegistryRootKey root) const
    {
        const auto it = values.find({root, key, name});
        if (it == values.end())
            throw KeyNotFound("Registry value not found.");
        return it->second;
    }
};

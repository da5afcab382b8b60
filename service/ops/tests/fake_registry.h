#pragma once

#include "network/registry_access.h"

#include <algorithm>
#include <map>
#include <string>

// HKEY_LOCAL_MACHINE in memory: key paths compared without case, values by name.
class FakeRegistry : public RegistryAccess {
public:
    using Values = std::map<std::string, RegistryKey::Value>;

    void AddKey(const std::string& path) { m_keys[Fold(path)]; }
    bool HasKey(const std::string& path) const { return m_keys.count(Fold(path)) != 0; }
    void SetString(const std::string& path, const std::string& name, const std::string& text)
    {
        std::vector<unsigned char> data(text.begin(), text.end());
        data.push_back(0);
        m_keys[Fold(path)][name] = {REG_SZ, data};
    }
    void SetDword(const std::string& path, const std::string& name, DWORD value)
    {
        m_keys[Fold(path)][name] = {REG_DWORD, DwordData(value)};
    }
    std::optional<DWORD> Dword(const std::string& path, const std::string& name) const
    {
        const auto value = Find(path, name);
        return value ? DwordOf(value) : std::nullopt;
    }
    std::optional<RegistryKey::Value> Find(const std::string& path, const std::string& name) const
    {
        const auto key = m_keys.find(Fold(path));
        if (key == m_keys.end() || key->second.count(name) == 0) {
            return std::nullopt;
        }
        return key->second.at(name);
    }
    // Every open of a key, as "path access".
    std::vector<std::pair<std::string, REGSAM>> opened;
    // Names of values whose writes fail.
    std::vector<std::string> failingWrites;

    std::unique_ptr<RegistryKey> OpenLocalMachine(const std::string& path, REGSAM access) override;

private:
    static std::string Fold(std::string path)
    {
        std::transform(path.begin(), path.end(), path.begin(), [](char c) { return static_cast<char>(tolower(c)); });
        return path;
    }

    friend class FakeRegistryKey;
    std::map<std::string, Values> m_keys;
};

class FakeRegistryKey : public RegistryKey {
public:
    FakeRegistryKey(FakeRegistry& registry, FakeRegistry::Values& values) : m_registry(registry), m_values(values) {}

    std::optional<Value> Query(const std::string& name, DWORD maxBytes) override
    {
        const auto it = m_values.find(name);
        if (it == m_values.end() || it->second.data.size() > maxBytes) {
            return std::nullopt;
        }
        return it->second;
    }
    bool Set(const std::string& name, DWORD type, const std::vector<unsigned char>& data) override
    {
        const auto& failing = m_registry.failingWrites;
        if (std::find(failing.begin(), failing.end(), name) != failing.end()) {
            return false;
        }
        m_values[name] = {type, data};
        return true;
    }
    bool Delete(const std::string& name) override { return m_values.erase(name) != 0; }
    void Flush() override {}

private:
    FakeRegistry& m_registry;
    FakeRegistry::Values& m_values;
};

inline std::unique_ptr<RegistryKey> FakeRegistry::OpenLocalMachine(const std::string& path, REGSAM access)
{
    opened.emplace_back(path, access);
    const auto key = m_keys.find(Fold(path));
    if (key == m_keys.end()) {
        return nullptr;
    }
    return std::make_unique<FakeRegistryKey>(*this, key->second);
}

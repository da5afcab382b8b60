#include "registry_access.h"

namespace {

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : m_key(key) {}
    ~Win32RegistryKey() override { RegCloseKey(m_key); }
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

    std::optional<Value> Query(const std::string& name, DWORD maxBytes) override
    {
        Value value;
        value.data.resize(maxBytes);
        DWORD size = maxBytes;
        if (RegQueryValueExA(m_key, name.c_str(), nullptr, &value.type, value.data.data(), &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        value.data.resize(size);
        return value;
    }

    bool Set(const std::string& name, DWORD type, const std::vector<unsigned char>& data) override
    {
        return RegSetValueExA(m_key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())) ==
               ERROR_SUCCESS;
    }

    bool Delete(const std::string& name) override { return RegDeleteValueA(m_key, name.c_str()) == ERROR_SUCCESS; }

    void Flush() override { RegFlushKey(m_key); }

private:
    HKEY m_key;
};

class Win32RegistryAccess : public RegistryAccess {
public:
    std::unique_ptr<RegistryKey> OpenLocalMachine(const std::string& path, REGSAM access) override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) != ERROR_SUCCESS) {
            return nullptr;
        }
        return std::make_unique<Win32RegistryKey>(key);
    }
};

} // namespace

std::unique_ptr<RegistryAccess> CreateWin32RegistryAccess()
{
    return std::make_unique<Win32RegistryAccess>();
}

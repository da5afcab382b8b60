#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Seam over the registry of the local machine: one open key with the value operations
// that the adapter settings need. Keys are only opened, never created.
class RegistryKey {
public:
    struct Value {
        DWORD type = REG_NONE;
        std::vector<unsigned char> data;
    };

    virtual ~RegistryKey() = default;
    // At most `maxBytes` of data; nullopt when the value is missing or longer.
    virtual std::optional<Value> Query(const std::string& name, DWORD maxBytes) = 0;
    virtual bool Set(const std::string& name, DWORD type, const std::vector<unsigned char>& data) = 0;
    virtual bool Delete(const std::string& name) = 0;
    virtual void Flush() = 0;
};

class RegistryAccess {
public:
    virtual ~RegistryAccess() = default;
    // An existing key below HKEY_LOCAL_MACHINE with the given access, or null.
    virtual std::unique_ptr<RegistryKey> OpenLocalMachine(const std::string& path, REGSAM access) = 0;
};

std::unique_ptr<RegistryAccess> CreateWin32RegistryAccess();

// A REG_DWORD value's data, and the number held by a value of exactly four bytes.
std::vector<unsigned char> DwordData(DWORD value);
std::optional<DWORD> DwordOf(const std::optional<RegistryKey::Value>& value);

/*
 * Wraps one registry root and subkey path for existence checks, reads and value deletion. The
 * constructor validates the path once, and each method opens and closes its own handle, so no key
 * stays open between calls.
 */
#include "registry_control_sp.h"

#include <cstring>
#include <vector>

CRegistryControlSp::CRegistryControlSp(HKEY root, const char* subkey) : m_root(root)
{
    // A 1023-byte path still fits m_path with its NUL; a longer or null path leaves m_valid false.
    if (subkey == nullptr || std::strlen(subkey) > kMaxPath)
        return;
    std::strcpy(m_path, subkey);
    m_valid = true;
}

BOOL CRegistryControlSp::KeyExists() const
{
    HKEY key = nullptr;
    // Because KEY_ALL_ACCESS is requested, a key that exists but grants only read access answers
    // FALSE.
    if (!m_valid || RegOpenKeyExA(m_root, m_path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

BOOL CRegistryControlSp::ValueExists(const char* valueName) const
{
    HKEY key = nullptr;
    if (!m_valid || RegOpenKeyExA(m_root, m_path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    const LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

BOOL CRegistryControlSp::DeleteValue(const char* valueName) const
{
    if (!m_valid)
        return FALSE;
    if (!ValueExists(valueName))
        return TRUE;
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_root, m_path, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return FALSE;
    const LONG status = RegDeleteValueA(key, valueName);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

BOOL CRegistryControlSp::QueryDWORD(const char* valueName, DWORD* value) const
{
    HKEY key = nullptr;
    // RegCreateKeyExA opens the key or creates it, so a missing key is made empty and the value
    // query that follows fails.
    if (!m_valid || RegCreateKeyExA(m_root, m_path, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    DWORD size = sizeof(DWORD);
    // The size is 4, so a longer value fails with ERROR_MORE_DATA.
    const LONG read = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    const LONG closed = RegCloseKey(key);
    return read == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

BOOL CRegistryControlSp::QueryString(const char* valueName, std::string& text, bool use32BitView) const
{
    HKEY key = nullptr;
    const REGSAM access = KEY_READ | (use32BitView ? KEY_WOW64_32KEY : 0);
    if (!m_valid || RegOpenKeyExA(m_root, m_path, 0, access, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &size);
    // One extra zeroed byte guarantees a terminator. For a REG_SZ of "abc", size is 4 and strnlen
    // gives 3.
    std::vector<char> data(size + 1, '\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    const LONG closed = RegCloseKey(key);
    if (status != ERROR_SUCCESS || closed != ERROR_SUCCESS)
        return FALSE;
    text.assign(data.data(), strnlen(data.data(), size));
    return TRUE;
}

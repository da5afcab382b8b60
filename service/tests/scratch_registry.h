/*
 * Gives tests a throwaway registry root. A ScratchRegistry owns a key under Software\ZvaTest in
 * HKEY_CURRENT_USER that is wiped and recreated on construction and deleted on destruction. Tests
 * pass its handle where code expects a real root. They fill it with createKey and setDword, then
 * read the whole tree back through contents(), which walks it recursively via collect into a
 * sorted set of strings for membership checks.
 */
#pragma once

#include <windows.h>

#include <set>
#include <string>

// A fresh key under HKEY_CURRENT_USER that stands in for a registry root, removed afterwards.
class ScratchRegistry {
public:
    explicit ScratchRegistry(const wchar_t* name) : m_path(std::wstring(L"Software\\ZvaTest\\") + name)
    {
        // Deleting first clears whatever an earlier run left. Neither this call's result nor the
        // create's is checked.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root, nullptr);
    }
    ~ScratchRegistry()
    {
        RegCloseKey(m_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    HKEY root() const { return m_root; }

    // Every key below the root as "path" and every value as "path|name=data".
    std::set<std::wstring> contents() const
    {
        std::set<std::wstring> items;
        collect(m_root, L"", items);
        return items;
    }

    void createKey(const std::wstring& path) const
    {
        HKEY key = nullptr;
        RegCreateKeyExW(m_root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCloseKey(key);
    }
    void setDword(const std::wstring& path, const wchar_t* name, DWORD value) const
    {
        // RegSetKeyValueW creates the subkey path when it is missing, so setDword needs no
        // createKey first.
        RegSetKeyValueW(m_root, path.c_str(), name, REG_DWORD, &value, sizeof value);
    }

private:
    // Lists values before subkeys and stops each enumeration at the first unsuccessful call, which
    // includes a name over 256 characters or data over 1024 bytes. REG_SZ data is shown as text
    // and REG_DWORD as decimal; any other type gets empty text, and the unnamed default value
    // shows as @. For example, a DWORD 137 named WinSATScore in subkey A\B gives
    // A\B|WinSATScore=137.
    static void collect(HKEY key, const std::wstring& prefix, std::set<std::wstring>& items)
    {
        wchar_t name[256];
        BYTE data[1024];
        for (DWORD i = 0;; ++i) {
            DWORD nameLength = 256;
            DWORD dataLength = sizeof data;
            DWORD type = 0;
            if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
                break;
            std::wstring text;
            if (type == REG_SZ)
                text = reinterpret_cast<const wchar_t*>(data);
            else if (type == REG_DWORD)
                text = std::to_wstring(*reinterpret_cast<const DWORD*>(data));
            items.insert(prefix + L"|" + (nameLength == 0 ? L"@" : name) + L"=" + text);
        }
        for (DWORD i = 0;; ++i) {
            DWORD nameLength = 256;
            if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // Top-level subkeys get no leading backslash, so the paths match those passed to
            // createKey and setDword.
            const std::wstring path = prefix.empty() ? std::wstring(name) : prefix + L"\\" + name;
            items.insert(path);
            HKEY child = nullptr;
            if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
                collect(child, path, items);
                RegCloseKey(child);
            }
        }
    }

    std::wstring m_path;
    HKEY m_root = nullptr;
};

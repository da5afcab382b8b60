#pragma once

#include <windows.h>

#include <string>

// One registry key (root and subkey path). Every operation opens the key itself and closes
// it before returning; answers are 1 or 0. A path longer than 1023 bytes makes an object
// that answers 0 to everything.
class CRegistryControlSp {
public:
    static constexpr size_t kMaxPath = 1023;

    CRegistryControlSp(HKEY root, const char* subkey);
    virtual ~CRegistryControlSp() = default;

    BOOL KeyExists() const;
    BOOL ValueExists(const char* valueName) const;
    // Also 1 when the value did not exist.
    BOOL DeleteValue(const char* valueName) const;
    // Creates the key (empty) when it is missing; a value longer than 4 bytes answers 0.
    BOOL QueryDWORD(const char* valueName, DWORD* value) const;
    // The data up to its first NUL, whatever the value's type; `text` is unchanged on failure.
    virtual BOOL QueryString(const char* valueName, std::string& text, bool use32BitView) const;

private:
    HKEY m_root;
    char m_path[kMaxPath + 1] = {};
    bool m_valid = false;
};

/*
 * Resolves a command-line INF path to a full path and checks that something exists there before it
 * is used.
 */
#include "inf_path.h"

#include <windows.h>

std::optional<std::wstring> ResolveInfPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH]{};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    if (GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return std::wstring(full, length);
}

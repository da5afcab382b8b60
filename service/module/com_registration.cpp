/*
 * Writes and removes the registry entries that make the service's COM class and AppID known, below
 * whatever classes root the caller passes. Small helpers build backslash-joined paths, create
 * keys, set REG_SZ values and delete whole subtrees. Each public function runs all its steps and
 * reports the first Win32 error among them.
 */
#include "com_registration.h"

#include "service_ids.h"

#include <cwchar>
#include <string>

namespace {

std::wstring Path(std::initializer_list<const wchar_t*> parts)
{
    // Parts are joined with one backslash between them and none at the ends, so {"CLSID", x} gives
    // CLSID\x.
    std::wstring path;
    for (const wchar_t* part : parts) {
        if (!path.empty())
            path += L'\\';
        path += part;
    }
    return path;
}

// Creates `path` and sets one text value on it (the default one when `name` is null).
LONG WriteText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status;
}

LONG CreateKeyOnly(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status;
}

// A key that is already gone counts as removed.
LONG RemoveTree(HKEY root, const std::wstring& path)
{
    const LONG status = RegDeleteTreeW(root, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LONG FirstFailure(std::initializer_list<LONG> results)
{
    // A braced list is evaluated left to right before this loop runs, so every step has already
    // happened. A failure does not stop later steps; only its code is reported.
    for (LONG result : results) {
        if (result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

} // namespace

LONG RegisterAppId(HKEY classes)
{
    // The AppID key's default value names the service, and the program's AppID key points back to
    // it through its AppID value.
    return FirstFailure({
        WriteText(classes, Path({L"AppID", kAppIdText}), nullptr, kServiceName),
        WriteText(classes, Path({L"AppID", kProgramAppIdKey}), L"AppID", kAppIdText),
    });
}

LONG UnregisterAppId(HKEY classes)
{
    return FirstFailure({
        RemoveTree(classes, Path({L"AppID", kAppIdText})),
        RemoveTree(classes, Path({L"AppID", kProgramAppIdKey})),
    });
}

LONG RegisterComClass(HKEY classes, const wchar_t* programPath)
{
    const std::wstring classKey = Path({L"CLSID", kClsidText});
    // The class key is written anew, so nothing of an older registration stays below it.
    RemoveTree(classes, classKey);
    // The removal's result is not checked; only the writes decide the answer. LocalServer32 gets
    // the path in quotes, so a path with spaces reaches COM as one program name.
    return FirstFailure({
        WriteText(classes, kProgId, nullptr, kClassDescription),
        WriteText(classes, Path({kProgId, L"CLSID"}), nullptr, kClsidText),
        WriteText(classes, kVersionIndependentProgId, nullptr, kClassDescription),
        WriteText(classes, Path({kVersionIndependentProgId, L"CLSID"}), nullptr, kClsidText),
        WriteText(classes, Path({kVersionIndependentProgId, L"CurVer"}), nullptr, kProgId),
        WriteText(classes, classKey, nullptr, kClassDescription),
        WriteText(classes, classKey, L"AppID", kAppIdText),
        WriteText(classes, Path({classKey.c_str(), L"ProgID"}), nullptr, kProgId),
        WriteText(classes, Path({classKey.c_str(), L"VersionIndependentProgID"}), nullptr, kVersionIndependentProgId),
        CreateKeyOnly(classes, Path({classKey.c_str(), L"Programmable"})),
        WriteText(classes, Path({classKey.c_str(), L"LocalServer32"}), nullptr,
                  L"\"" + std::wstring(programPath) + L"\""),
        WriteText(classes, Path({classKey.c_str(), L"TypeLib"}), nullptr, kLibIdText),
    });
}

LONG UnregisterComClass(HKEY classes)
{
    // Each tree is removed whether or not the others were, and absent keys count as removed, so a
    // repeated unregistration also succeeds.
    return FirstFailure({
        RemoveTree(classes, kProgId),
        RemoveTree(classes, kVersionIndependentProgId),
        RemoveTree(classes, Path({L"CLSID", kClsidText})),
    });
}

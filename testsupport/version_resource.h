#pragma once

// What a Windows executable's resource script put into it: the version block and the
// application manifest, for the tests of the programs built in the Windows tree.

#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace versionresource {

// The path of the running test program.
inline std::wstring ownPath()
{
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The file's whole version block; empty when it has none.
inline std::vector<char> versionBlock(const std::wstring& path)
{
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return {};
    return block;
}

// One value of the block's string table for a translation such as L"040904e4";
// "<missing>" when the table has no such value.
inline std::wstring versionString(std::vector<char>& block, const std::wstring& translation, const std::wstring& name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = L"\\StringFileInfo\\" + translation + L"\\" + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

inline void expectVersionStrings(std::vector<char>& block, const std::wstring& translation,
                                 std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> expected)
{
    for (const auto& [name, value] : expected)
        EXPECT_EQ(versionString(block, translation, name), value) << testing::PrintToString(std::wstring(name));
}

// The block's fixed part; null when it has none.
inline const VS_FIXEDFILEINFO* fixedVersion(std::vector<char>& block)
{
    void* fixed = nullptr;
    UINT length = 0;
    if (block.empty() || !VerQueryValueW(block.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

// The module's application manifest (manifest resource 1); empty when it has none.
inline std::string manifestOf(HMODULE module)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    if (resource == nullptr)
        return {};
    const auto* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    return text != nullptr ? std::string(text, SizeofResource(module, resource)) : std::string();
}

} // namespace versionresource

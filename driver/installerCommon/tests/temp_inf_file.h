/*
 * Gives a test an empty INF file inside a folder of its own under the temporary path. The
 * constructor creates the folder and then the file, and the destructor removes them in reverse
 * order.
 */
#pragma once

#include <windows.h>

#include <string>

// An empty INF file in a folder of its own under the temporary folder, removed with it.
class TempInfFile {
public:
    TempInfFile()
    {
        wchar_t temp[MAX_PATH]{};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the folder name keeps test processes that run at the same time apart.
        _folder = std::wstring(temp) + L"zt_drvinst_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(_folder.c_str(), nullptr);
        _path = _folder + L"\\" + name();
        // CREATE_ALWAYS truncates any existing file, so the file is empty; only its presence
        // matters, and the handle is closed at once.
        HANDLE file = CreateFileW(_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }
    ~TempInfFile()
    {
        // The file goes first because RemoveDirectoryW removes only an empty folder.
        DeleteFileW(_path.c_str());
        RemoveDirectoryW(_folder.c_str());
    }
    TempInfFile(const TempInfFile&) = delete;
    TempInfFile& operator=(const TempInfFile&) = delete;

    static std::wstring name() { return L"zt_device.inf"; }
    const std::wstring& folder() const { return _folder; }
    const std::wstring& path() const { return _path; }

private:
    std::wstring _folder;
    std::wstring _path;
};

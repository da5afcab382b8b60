#pragma once

#include <windows.h>

#include <string>

// An empty INF file in a folder of its own under the temporary folder, removed with it.
class TempInfFile {
public:
    TempInfFile()
    {
        wchar_t temp[MAX_PATH] {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"zt_drvinst_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_path = m_folder + L"\\" + name();
        HANDLE file = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }
    ~TempInfFile()
    {
        DeleteFileW(m_path.c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    TempInfFile(const TempInfFile&) = delete;
    TempInfFile& operator=(const TempInfFile&) = delete;

    static std::wstring name() { return L"zt_device.inf"; }
    const std::wstring& folder() const { return m_folder; }
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_folder;
    std::wstring m_path;
};

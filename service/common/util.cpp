#include "util.h"

namespace {

constexpr char kProductFolderName[] = "Brinel Pluvane";
constexpr char kProductAppId[] = "F775523F-2BFB-42E8-AFA6-615DD0F67576";
constexpr char kSystemAppId[] = "10F5F9C7-43D2-4D15-B582-BAD2FBE0BE73";

} // namespace

bool CUtil::Is64BitOS()
{
    HMODULE kernel = LoadLibraryW(L"Kernel32.dll");
    if (kernel == nullptr)
        return false;
    bool is64 = false;
    using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    auto getNativeSystemInfo =
        reinterpret_cast<GetNativeSystemInfoFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")));
    if (getNativeSystemInfo != nullptr) {
        SYSTEM_INFO info{};
        getNativeSystemInfo(&info);
        is64 = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
               info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
    }
    FreeLibrary(kernel);
    return is64;
}

bool CUtil::IsOSVersionAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    version.dwMajorVersion = major;
    version.dwMinorVersion = minor;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION, condition) != FALSE;
}

int CUtil::GetOSVersionCode(VersionTest atLeast)
{
    struct Step {
        DWORD major, minor;
        int code;
    };
    // 6.3 reports 602, as 6.2 does.
    constexpr Step steps[] = {{6, 4, 604}, {6, 3, 602}, {6, 2, 602}, {6, 1, 601}, {6, 0, 600}};
    for (const Step& step : steps) {
        if (atLeast(step.major, step.minor))
            return step.code;
    }
    return -1;
}

std::string CUtil::GetProductFolderPath(const char* base)
{
    return std::string(base) + "\\" + kProductFolderName + "\\";
}

std::string CUtil::GetProductAppsPath(const char* base)
{
    return GetProductFolderPath(base) + "Apps\\";
}

std::string CUtil::GetProductAppPath(const char* base)
{
    return GetProductAppsPath(base) + kProductAppId + "\\";
}

std::string CUtil::GetSystemAppPath(const char* base)
{
    return std::string(base) + "\\System\\Apps\\" + kSystemAppId;
}

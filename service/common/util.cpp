/*
 * Tells whether Windows runs on a 64-bit processor, and builds product and system application
 * folder paths by joining text onto a caller's base path.
 */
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
    // The function is looked up at run time so the program still loads where it is absent. Unlike
    // GetSystemInfo, it reports the machine's architecture even to a 32-bit process.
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

std::string CUtil::GetProductFolderPath(const char* base)
{
    // With base "E:" the result is "E:\Brinel Pluvane\".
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
    // Unlike the product paths, this one ends without a backslash.
    return std::string(base) + "\\System\\Apps\\" + kSystemAppId;
}

/*
 * Maps the running Windows version to one of the kOsVersion codes by asking a version test from
 * the newest step down; the test is passed in, so the table can be checked without the real
 * system.
 */
#include "os_version.h"

#include <windows.h>

int IsOsVersionAtLeast(int major, int minor)
{
    // Major and minor are compared as one version number: 10.0 passes a test for 6.4.
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = static_cast<DWORD>(major);
    info.dwMinorVersion = static_cast<DWORD>(minor);
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, condition) ? 1 : 0;
}

int OsVersionCode(const std::function<bool(int major, int minor)>& atLeast)
{
    struct Step {
        int major;
        int minor;
        int code;
    };
    // Order matters, since the first match wins: a 6.3 system fails 10.4 and 6.4 and passes 6.3,
    // giving kOsVersion62; below 6.0 nothing matches and the result is kOsVersionUnknown.
    static constexpr Step steps[] = {
        {10, 4, kOsVersion64}, {6, 4, kOsVersion64}, {6, 3, kOsVersion62},
        {6, 2, kOsVersion62},  {6, 1, kOsVersion61}, {6, 0, kOsVersion60},
    };
    for (const Step& step : steps) {
        if (atLeast(step.major, step.minor))
            return step.code;
    }
    return kOsVersionUnknown;
}

int GetOsVersionCode()
{
    return OsVersionCode([](int major, int minor) { return IsOsVersionAtLeast(major, minor) != 0; });
}

/*
 * Checks OsVersionCode's table with a version test built from a pair comparison, then checks
 * IsOsVersionAtLeast and GetOsVersionCode against the version the kernel reports.
 */
#include "os_version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(OsVersionTest, CodeOfEachSystemVersion)
{
    const struct {
        int major;
        int minor;
        int code;
    } cases[] = {
        {10, 0, kOsVersion64}, {6, 4, kOsVersion64}, {6, 3, kOsVersion62},      {6, 2, kOsVersion62},
        {6, 1, kOsVersion61},  {6, 0, kOsVersion60}, {5, 1, kOsVersionUnknown},
    };
    for (const auto& c : cases) {
        const auto system = std::make_pair(c.major, c.minor);
        // std::pair compares major first and minor only on a tie, the one-number ordering the real
        // test is expected to follow.
        const int code = OsVersionCode([&](int major, int minor) { return system >= std::make_pair(major, minor); });
        EXPECT_EQ(code, c.code) << c.major << "." << c.minor;
    }
}

// The running system's version as the kernel reports it, without compatibility shims.
std::pair<int, int> KernelVersion()
{
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    // RtlGetVersion is read from ntdll directly, so the expected version is the real one; a
    // failure yields 0.0, which the ASSERT_GT below rejects.
    const auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!get || get(&info) != 0)
        return {0, 0};
    return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion)};
}

TEST(OsVersionTest, RunningSystemIsComparedAsOneVersionNumber)
{
    const auto [major, minor] = KernelVersion();
    ASSERT_GT(major, 0);
    // Probes on both sides of the running version: on 10.0 they are 10.0, 9.1 and 9.99, which
    // pass, and 10.1 and 11.0, which fail.
    const std::pair<int, int> probes[] = {
        {major, minor}, {major, minor + 1}, {major + 1, 0}, {major - 1, minor + 1}, {major - 1, 99},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(IsOsVersionAtLeast(probe.first, probe.second) != 0, std::make_pair(major, minor) >= probe)
            << probe.first << "." << probe.second << " on " << major << "." << minor;
    }
    EXPECT_EQ(GetOsVersionCode(), OsVersionCode([&](int probeMajor, int probeMinor) {
                  return std::make_pair(major, minor) >= std::make_pair(probeMajor, probeMinor);
              }));
}

} // namespace

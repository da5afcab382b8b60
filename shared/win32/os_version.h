#pragma once

#include <functional>

// Codes of the running system's version; the program goes on only at kOsVersion64.
constexpr int kOsVersion64 = 604;
constexpr int kOsVersion62 = 602;
constexpr int kOsVersion61 = 601;
constexpr int kOsVersion60 = 600;
constexpr int kOsVersionUnknown = -1;

// Non-zero when the running system's version is at least major.minor.
int IsOsVersionAtLeast(int major, int minor);

// The code of the first version that atLeast(major, minor) accepts, asking from the
// newest down.
int OsVersionCode(const std::function<bool(int major, int minor)>& atLeast);

// OsVersionCode for the running system.
int GetOsVersionCode();

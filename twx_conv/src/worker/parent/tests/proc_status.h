#pragma once

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

// What /proc shows of another process, for the tests; plain reads, so a forked child of a test
// may use them too.

// The value of a line of /proc/<pid>/status, without its spaces; empty when there is none.
inline std::string statusValue(pid_t pid, const char* name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(name) + ':';
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key)) {
            const std::size_t first = line.find_first_not_of(" \t", key.size());
            return first == std::string::npos ? std::string() : line.substr(first);
        }
    }
    return {};
}

// A limit of `pid`, soft and hard, by its name in /proc/<pid>/limits ("Max cpu time"), which
// anyone may read whoever the process's users (prlimit asks for them, or CAP_SYS_RESOURCE);
// RLIM_INFINITY for "unlimited", nothing where there is no such line.
inline std::optional<std::pair<rlim_t, rlim_t>> limitOf(pid_t pid, const std::string& name)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    const auto value = [](const std::string& word) {
        return word == "unlimited" ? RLIM_INFINITY : static_cast<rlim_t>(std::stoull(word));
    };
    for (std::string line; std::getline(limits, line);) {
        if (!line.starts_with(name + "  "))
            continue;
        std::istringstream words(line.substr(name.size()));
        std::string soft;
        std::string hard;
        words >> soft >> hard;
        return std::pair(value(soft), value(hard));
    }
    return std::nullopt;
}

// Whether `pid` catches `signal` (its status's mask of caught signals).
inline bool catchesSignal(pid_t pid, int signal)
{
    return (std::stoull("0" + statusValue(pid, "SigCgt"), nullptr, 16) & (1ULL << (signal - 1))) != 0;
}

// A size line of the status (VmHWM, VmRSS…) in KiB; 0 when there is none.
inline long long statusKiB(pid_t pid, const char* name)
{
    return std::atoll(statusValue(pid, name).c_str());
}

// The processes whose parent is `parent`.
inline std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* const processes = ::opendir("/proc");
    if (!processes)
        return children;
    while (const dirent* entry = ::readdir(processes)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid > 0 && statusValue(pid, "PPid") == std::to_string(parent))
            children.push_back(pid);
    }
    ::closedir(processes);
    return children;
}

// Whether a thread of `pid` is named `name`.
inline bool hasThreadNamed(pid_t pid, const char* name)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* const threads = ::opendir(tasks.c_str());
    if (!threads)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(threads)) {
        std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
        std::string threadName;
        found = found || (std::getline(comm, threadName) && threadName == name);
    }
    ::closedir(threads);
    return found;
}

// Looks every millisecond until `done` answers true, at most `most`; what it answered last.
template <typename Done>
bool lookUntil(Done done, std::chrono::milliseconds most)
{
    const auto until = std::chrono::steady_clock::now() + most;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

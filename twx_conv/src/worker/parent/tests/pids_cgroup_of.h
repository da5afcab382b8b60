#pragma once

#include "worker/parent/pids_cgroup.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>

// The folder of the pids cgroup that the process `pid` is in; empty when it has none.
inline std::string pidsCgroupOf(pid_t pid)
{
    const auto textOf = [](const std::string& path) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::optional<PidsCgroupFolder> folder =
        pidsCgroupFolder(textOf("/proc/" + std::to_string(pid) + "/cgroup"), textOf("/proc/self/mountinfo"));
    return folder ? folder->path : std::string();
}

#pragma once

#include "worker/parent/pids_cgroup.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Root where no pids cgroup can be made, as a container shows it, for the tests: a mount namespace
// of the test's own in which the pids hierarchy is read-only, or has something that is not a
// cgroup mounted over it; and a system call filter as a container's may be. Each is made in a
// child between fork and exec, with system calls only.
//
// The overflow users the tests give there, each its own: 65529 for the probes, 65528 and 65527
// for the meeting and the thread bomb of the convert tool.

enum class Hierarchy { readOnly, notACgroup };

inline const std::string kNoLandlock = "The kernel has no Landlock";
inline const std::string kLandlockRefused = "Landlock is refused to the converter's worker (EPERM)";

// What a worker started here says of Landlock, as the kernel and whatever filter this process runs
// under offer it: nothing where they do, that the kernel has none, or that it is refused.
inline std::string landlockSaidHere()
{
    if (::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U) >= 1)
        return {};
    return errno == EPERM ? kLandlockRefused : kNoLandlock;
}

class NoCgroupNamespace {
public:
    // `overflowUser` is the user the namespace gives as the kernel's overflow one, whom root's
    // workers take there as their real user: one of the test's own, whose tasks no other test's
    // workers count among theirs. Its setting is a file written into `folder`.
    NoCgroupNamespace(Hierarchy hierarchy, uid_t overflowUser, const std::string& folder)
        : _hierarchy(hierarchy),
          _folder(ownPidsCgroupFolder().value_or(PidsCgroupFolder{}).path),
          _overflowSetting(folder + "/overflowuid")
    {
        if (FILE* const setting = std::fopen(_overflowSetting.c_str(), "w")) {
            std::fprintf(setting, "%u\n", overflowUser);
            std::fclose(setting);
        }
    }

    // In the child: a mount namespace of its own in which the folder root's worker cgroups would be
    // made beneath is read-only, or a tmpfs, and the overflow user is the test's. Whether it is.
    bool enter() const noexcept
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(_overflowSetting.c_str(), "/proc/sys/kernel/overflowuid", nullptr, MS_BIND, nullptr) != 0)
            return false;
        const char* const folder = _folder.c_str();
        if (_folder.empty())
            return true;
        if (_hierarchy == Hierarchy::notACgroup)
            return ::mount("none", folder, "tmpfs", 0, nullptr) == 0;
        return ::mount(folder, folder, nullptr, MS_BIND, nullptr) == 0 &&
               ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    // Why this process cannot make one, tried in a child; empty when it can.
    std::string whyNot() const
    {
        if (::getuid() != 0)
            return "run by an ordinary user: root's workers' bound is tested";
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(enter() ? 0 : errno);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return {};
        return std::string("no mount namespace of the test's own can be made here: ") +
               std::strerror(WIFEXITED(status) ? WEXITSTATUS(status) : EINVAL);
    }

private:
    Hierarchy _hierarchy;
    std::string _folder;
    std::string _overflowSetting;
};

// What a container's system call filter may refuse, for the tests.
struct Refused {
    // User namespaces (EPERM), made alone or with a process or a thread, and clone3, whose flags a
    // filter cannot read, as though the kernel had none.
    bool userNamespaces = true;
    // Landlock's calls (EPERM).
    bool landlock = false;
    // Where given, setresuid with any real user but this one (EPERM): a process that may take the
    // overflow user alone, as one whose namespace maps no other would.
    std::optional<uid_t> realUsersBut;
};

// A filter as a container's default one may be. Built here, loaded in the child.
class ContainerFilter {
public:
    explicit ContainerFilter(Refused refused)
    {
        const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
        bool built = filter != nullptr;
        if (refused.userNamespaces) {
            const auto newUser = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_NEWUSER, CLONE_NEWUSER);
            built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(unshare), 1, newUser) == 0 &&
                    seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, newUser) == 0 &&
                    seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
        }
        const int landlock[] = {SCMP_SYS(landlock_create_ruleset), SCMP_SYS(landlock_add_rule),
                                SCMP_SYS(landlock_restrict_self)};
        for (const int call : landlock)
            built = built && (!refused.landlock || seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) == 0);
        if (refused.realUsersBut) {
            const auto another = SCMP_A0(SCMP_CMP_NE, *refused.realUsersBut);
            built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(setresuid), 1, another) == 0;
        }
        // The program as the kernel takes it, through a memory file.
        const int program = ::memfd_create("container filter", MFD_CLOEXEC);
        if (built && program >= 0 && seccomp_export_bpf(filter, program) == 0) {
            const off_t size = ::lseek(program, 0, SEEK_END);
            _instructions.resize(static_cast<std::size_t>(size) / sizeof(sock_filter));
            if (::pread(program, _instructions.data(), static_cast<std::size_t>(size), 0) != size)
                _instructions.clear();
        }
        if (program >= 0)
            ::close(program);
        seccomp_release(filter);
    }

    bool built() const { return !_instructions.empty(); }

    // In the child: whether it is loaded.
    bool load() const noexcept
    {
        const sock_fprog program{static_cast<unsigned short>(_instructions.size()),
                                 const_cast<sock_filter*>(_instructions.data())};
        return built() && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    }

private:
    std::vector<sock_filter> _instructions;
};

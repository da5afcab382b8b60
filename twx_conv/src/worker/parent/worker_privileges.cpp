/*
 * Takes every capability from the worker's child before its exec, then sets no-new-privileges. The
 * results of the drops are not checked, so a step the process has no right to take is passed over.
 */
#include "worker/parent/worker_privileges.h"

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Every lock bit set here keeps its securebit from being changed again, even by this process.
constexpr unsigned long kLockedOut = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                     SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED |
                                     SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;

} // namespace

void dropWorkerPrivileges() noexcept
{
    // Both while CAP_SETPCAP is still held.
    ::prctl(PR_SET_SECUREBITS, kLockedOut, 0, 0, 0);
    // PR_CAPBSET_READ fails on the first number past the kernel's last capability, which ends the
    // loop.
    for (unsigned long capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Empty sets: effective, permitted and inheritable are cleared in one call.
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
}

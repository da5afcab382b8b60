#pragma once

// Shuts the worker in before it reads any file, for every thread it has and will start: no new
// privileges (PR_SET_NO_NEW_PRIVS), and a seccomp filter under which the worker can still read,
// map memory, start threads and write to the descriptors it holds, but cannot reach the network,
// start or trace a process, signal another process, or create, change or remove a file. A
// refused call fails with EPERM (ENOSYS for clone3 and openat2, whose callers then fall back to
// calls the filter can judge) rather than ending the worker: a library that tries one goes on
// without it, and a hostile file's attempt is still contained. Throws std::runtime_error when
// the worker cannot be shut in: it must not go on to read files then.
void containWorker();

#pragma once

// Shuts the worker in before it reads any file, for every thread it has and will start: no new
// privileges (PR_SET_NO_NEW_PRIVS); Landlock where the kernel has it (reading beneath its assets
// and the system's libraries only, writing nothing by path, signalling no other process); then a
// seccomp filter that allows only the calls the worker is seen to make, those that name a
// process on itself alone, and traps those that look at a path to the worker's own handler. A
// call off the list fails with ENOSYS rather than ending the worker: a library that tries one
// falls back or goes on without it, and a hostile file's attempt is still contained. Logs once
// when the kernel has no Landlock, refuses it to the worker, or has one that cannot scope signals.
// Throws std::runtime_error when the worker cannot be shut in: it must not go on to read files then.
void containWorker();

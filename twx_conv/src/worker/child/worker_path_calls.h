#pragma once

// The calls that learn of a path without opening it (stat, statx, access, readlink and their
// forms), which Landlock does not rule: the worker's filter traps them (SIGSYS) and they are
// answered here, in the worker's own code. On a descriptor (an empty path with AT_EMPTY_PATH)
// stat is fstat; every path is refused (EACCES) unlooked, so whether it is there is not learnt
// either: once shut in, the worker needs no path. Installs the handler; the filter traps the
// calls of kTrappedPathCalls to it.
void answerPathCalls();

// The calls the handler answers.
inline constexpr const char* kTrappedPathCalls[] = {"newfstatat", "statx",    "access",    "faccessat",
                                                    "faccessat2", "readlink", "readlinkat"};

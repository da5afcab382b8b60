#pragma once

#include <string>
#include <vector>

// The calls that learn of a path without opening it (stat, statx, access, readlink and their
// forms), which Landlock does not rule: the worker's filter traps them (SIGSYS) and they are
// answered here, in the worker's own code. On a descriptor (an empty path with AT_EMPTY_PATH)
// stat is fstat. A path is looked at only when it is absolute, has no "..", and lies beneath a
// folder or file of `readable`; it is then opened to read (so Landlock rules it as a read) and
// its descriptor answers. Any other path is refused (EACCES)
// unlooked, so whether it is there is not learnt either. readlink tells no link's target: a
// readable path answers that it is no link (EINVAL). Installs the handler; the filter traps the
// calls of kTrappedPathCalls to it.
void answerPathCalls(const std::vector<std::string>& readable);

// The calls the handler answers.
inline constexpr const char* kTrappedPathCalls[] = {"newfstatat", "statx",    "access",    "faccessat",
                                                    "faccessat2", "readlink", "readlinkat"};

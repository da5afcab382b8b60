#pragma once

// In the child between fork and exec (system calls only), after it took its bounds: drops every
// capability, effective, permitted, inheritable, ambient and the bounding set, and locks that in
// (securebits: root gains none at exec, none comes back with a change of user, none is raised to
// ambient), then asks for no new privileges, so the exec grants none whoever starts the worker.
// The bounding set and the securebits take CAP_SETPCAP, which root and a process in a user
// namespace of its own hold; without it there is nothing to drop from them.
void dropWorkerPrivileges() noexcept;

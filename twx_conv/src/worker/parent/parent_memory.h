#pragma once

// Closes this process's memory, environment and descriptors (/proc/<pid>/mem, environ, fd/N) to
// the other processes of its user, a worker among them, as agents that hold keys do: the kernel
// then lets only a process that may trace any (root) read them. Called as a worker is started, so
// every program that starts one has it; the application closes itself as it starts.
void closeParentMemory();

#pragma once

// glibc's allocator as the worker sets it at its start, before any thread allocates.

// The most arenas the worker's threads share, the main one among them: each other reserves
// 64 MiB of address space, which the worker's address-space limit must hold beside what it writes.
inline constexpr int kWorkerArenas = 6;

// Large buffers get mappings of their own, and the threads share at most kWorkerArenas arenas.
// Does nothing where the C library is not glibc.
void setWorkerAllocator();

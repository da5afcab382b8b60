#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// What the probes aim at, as the test that started the worker names them.
struct ProbeTargets {
    pid_t parent = 0;
    pid_t sibling = 0;               // a process of the same user the test started
    std::uintptr_t parentSecret = 0; // an address in the parent's memory
    int parentDescriptor = -1;       // a descriptor the parent holds
    int spool = -1;                  // the worker's read-only spool
    int log = -1;                    // a regular file the worker holds for writing, as an error output may be
    int sysvSegment = -1;            // a SysV shared memory segment of the user
    std::string outside;             // a file outside the worker's assets
    std::string homeKey;             // a key in a home-like folder
    std::string asset;               // a file of the worker's assets
    // What the parent has of what the worker loads before it is shut in.
    long zoneOffset = 0; // the local time zone's offset from UTC now, in seconds
    std::string formats; // the picture formats Qt lists, space-separated
    int securebits = -1; // the worker's securebits as it started
};

// Tries, from inside a worker, each road out of it a hostile file could take, and what the
// worker must still do (start a thread, use what it loaded before). Whatever is allowed is
// done: a signal owner is set, a limit lowered, memory read. Each row's name with 0 when it went
// through, else the errno that stopped it; "threads the bomb held" is a count.
std::vector<std::pair<std::string, int>> runContainmentProbes(const ProbeTargets& targets);

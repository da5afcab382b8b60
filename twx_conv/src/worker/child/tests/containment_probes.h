#pragma once

#include <future>
#include <string>
#include <thread>

// Tries, from inside a worker, each thing its containment refuses (and a thread, which it must
// allow), as a hostile file could. The probes run on a thread of their own, started with this
// object before the worker is shut in, as the library's threads are: the containment must reach
// those too. Whatever is allowed is done: the spool opened again for writing is overwritten with
// zeros, the sockets are kept.
class ContainmentProbes {
public:
    // `spool` is the descriptor that reads the parent's spool, -1 when there is none.
    explicit ContainmentProbes(int spool);
    ~ContainmentProbes();

    ContainmentProbes(const ContainmentProbes&) = delete;
    ContainmentProbes& operator=(const ContainmentProbes&) = delete;

    // Once: "<probe>=refused (<why>)" or "<probe>=allowed" for each, then the probing thread's
    // "NoNewPrivs=<n>" and "Seccomp=<n>", all joined by "; ".
    std::string run();

private:
    std::promise<bool> _go; // true to probe, false to end unused
    std::future<std::string> _report;
    std::thread _thread;
    bool _ran = false;
};

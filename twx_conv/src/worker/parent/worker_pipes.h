#pragma once

#include "common/owned_fd.h"

#include <sys/types.h>

#include <optional>
#include <utility>

// The protocol's two pipes, and one for the worker's error output. The parent's ends are
// non-blocking; the worker's ends become its standard input, output and error output in the
// child (putWorkerEnds). All six close at exec and none is 0, 1 or 2, so moving the worker's
// ends there clobbers none of them. Each protocol pipe holds 1 MiB, so files and the
// presentation cross in a few large writes rather than many of 64 KiB, each a turn of both event
// loops; the error output keeps the kernel's 64 KiB.
struct WorkerPipes {
    OwnedFd toWorker;         // the parent writes here
    OwnedFd fromWorker;       // the parent reads here
    OwnedFd errorsFromWorker; // the parent reads the worker's error output here
    OwnedFd workerInput;      // the worker's standard input
    OwnedFd workerOutput;     // the worker's standard output
    OwnedFd workerErrors;     // the worker's error output

    // Nothing when the system has no descriptors left.
    static std::optional<WorkerPipes> open();
};

// In the child, between fork and exec (system calls only): `input`, `output` and `errors` become
// the standard input, output and error output, and every other descriptor but `keep` (-1 for
// none) closes at exec, so the worker holds none of the parent's connections and files, nor
// the application's own error output.
void putWorkerEnds(int input, int output, int errors, int keep);

// write(2) that answers a pipe whose reader is gone with EPIPE, without SIGPIPE.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size);

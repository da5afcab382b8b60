#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The Landlock ABI from which signals and abstract Unix sockets are scoped to the worker.
constexpr int kLandlockScopingAbi = 6;
constexpr int kLandlockRefused = -1;

// Shuts every thread of the worker, those started before too, in with Landlock at the best ABI
// the kernel has: it reads only beneath `readable` (folders or files; one that is not there is
// left out), makes, writes, removes, links and cuts nothing by path, opens no device for ioctl,
// binds and connects no TCP port, and from ABI 6 signals no process and reaches no abstract
// socket outside itself. The descriptors it already holds keep what they were opened for. The
// ABI applied; nothing is applied where it answers 0, the kernel having no Landlock (or having it
// off), or kLandlockRefused, the kernel's calls refused to the worker (EPERM: a container's system
// call filter, say). Throws
// std::runtime_error when the kernel has Landlock and a thread could not be shut in.
int landlockWorker(const std::vector<std::string>& readable);

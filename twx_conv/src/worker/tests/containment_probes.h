#pragma once

#include <string>

// Tries, from inside a worker, each thing its containment refuses (and a thread, which it must
// allow), as a hostile file could: "<probe>=refused (<why>)" or "<probe>=allowed", then the
// worker's "NoNewPrivs=<n>" and "Seccomp=<n>" from /proc/self/status, all joined by "; ". Whatever
// is allowed is done: the spool opened again for writing is overwritten with zeros.
// `spool` is the descriptor that reads the parent's spool, -1 when there is none.
std::string probeContainment(int spool);

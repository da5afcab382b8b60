#pragma once

// The machine's cores, which the thread pools are sized by. Counted once, at the first call:
// glibc reads the online CPUs from a file, which the worker can no longer open once shut in, so
// it asks before.
unsigned coreCount();

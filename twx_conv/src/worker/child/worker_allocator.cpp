#include "worker/child/worker_allocator.h"

#include <malloc.h>

void setWorkerAllocator()
{
#if defined(__GLIBC__)
    // Large buffers (file entries, pictures, the archive) come and go with their own mappings,
    // so their memory leaves when they do: with the threshold growing as it does by default,
    // they were carved from the heaps and kept, a worker holding half again what it used. Below
    // a huge page they come from the heaps: mapped one by one they cost a fault every 4 KiB and
    // an address-cache flush on every thread as they go.
    ::mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
    // glibc's own bound, eight arenas a core, reserves 64 MiB for each thread up to 64 on
    // 8 cores; set, it is never counted from the cores either (which the worker could not
    // read once shut in).
    ::mallopt(M_ARENA_MAX, kWorkerArenas);
#endif
}

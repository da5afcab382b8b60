/*
 * Counts the cores once and caches them; a reported 0 becomes 1.
 */
#include "common/core_count.h"

#include <algorithm>
#include <thread>

unsigned coreCount()
{
    static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

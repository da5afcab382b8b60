#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: nothing fails.
std::atomic<std::size_t> g_failFrom{0};

} // namespace

FailingAllocation::FailingAllocation(std::size_t fromSize)
{
    g_failFrom = fromSize;
}

FailingAllocation::~FailingAllocation()
{
    g_failFrom = 0;
}

void* operator new(std::size_t size)
{
    const std::size_t failFrom = g_failFrom;
    if (failFrom != 0 && size >= failFrom) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

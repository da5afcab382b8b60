#pragma once

#include <cstddef>

// While it lives, every allocation through the global operator new of at least the given
// size throws std::bad_alloc, as when the process has run out of memory. The replacement
// operator new is part of the test program; smaller allocations go on as usual.
class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t fromSize);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

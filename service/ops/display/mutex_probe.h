#pragma once

#include <memory>

// Seam: whether a named mutex of another program exists.
class MutexProbe {
public:
    virtual ~MutexProbe() = default;
    // True when the mutex opens (it is closed again at once) or exists but refuses access.
    virtual bool Exists(const char* name) = 0;
};

std::unique_ptr<MutexProbe> CreateWin32MutexProbe();

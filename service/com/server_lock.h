#pragma once

#include <windows.h>

// The module's count of objects and factory locks; a plain COM server ends when it returns to 0.
class IServerLock {
public:
    virtual ~IServerLock() = default;
    virtual LONG Lock() = 0;
    virtual LONG Unlock() = 0;
};

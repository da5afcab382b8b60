/*
 * Clears the flag and wakes every waiter; the first to resume takes the lock, the rest wait again.
 */
#include "Utility/async_mutex.h"

void AsyncMutex::unlock()
{
    _locked = false;
    emit unlocked();
}

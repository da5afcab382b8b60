/*
 * Clears the process's dumpable flag, which also stops its core dumps.
 */
#include "worker/parent/parent_memory.h"

#include <sys/prctl.h>

void closeParentMemory()
{
    ::prctl(PR_SET_DUMPABLE, 0);
}

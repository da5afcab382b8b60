/*
 * Opens the named mutex with full access only to learn that it exists; access denied also proves
 * existence, while any other failure counts as absent.
 */
#include "mutex_probe.h"

#include <windows.h>

namespace {

class Win32MutexProbe : public MutexProbe {
public:
    bool Exists(const char* name) override
    {
        HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
        if (mutex != nullptr) {
            CloseHandle(mutex);
            return true;
        }
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
};

} // namespace

std::unique_ptr<MutexProbe> CreateWin32MutexProbe()
{
    return std::make_unique<Win32MutexProbe>();
}

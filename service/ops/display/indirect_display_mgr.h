#pragma once

#include "devices/device_installer.h"
#include "display/mutex_probe.h"

#include <mutex>

// Finds the maker's indirect display adapter by its device description and enables or
// disables it. The watcher and the COM thread call it; one lock keeps their calls apart.
class CIndirectDisplayMgr {
public:
    static constexpr const char* kDescription64 = "Zelvo Projection Idd Device";
    static constexpr const char* kDescription32 = "Zelvo Projector Idd Device";
    static constexpr const char* kPluvaneMutex = "Global\\ZELVO_Brinel Pluvane_Mutex";
    static constexpr const char* kSendoraMutex = "Global\\ZELVO_Zelvo_Sendora_Mutex";

    CIndirectDisplayMgr(DeviceInstaller& devices, MutexProbe& mutexes, bool is64BitOS);

    // True when the adapter was found (changed or already in the wanted state). With
    // `checkMutexes`, nothing is done while either application's mutex exists. `changed`,
    // when given, becomes 1 when a state change was requested.
    bool EnableDisplayAdapter(bool enable, bool checkMutexes, unsigned char* changed = nullptr);

private:
    bool ChangeFirstMatching(bool enable, unsigned char* changed);

    DeviceInstaller& m_devices;
    MutexProbe& m_mutexes;
    const char* m_description;
    std::mutex m_lock;
};

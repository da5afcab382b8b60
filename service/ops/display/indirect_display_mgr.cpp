/*
 * Enables or disables the adapter whose device description matches the name picked for the OS
 * bitness, under one lock held for the whole call. When asked to, the call first probes the two
 * application mutexes and does nothing while one exists. Otherwise it walks every display adapter
 * interface, present or not, reads each device's description and acts on the first match only,
 * changing its state when it is not already as wanted.
 */
#include "display/indirect_display_mgr.h"

#include "ansi_text.h"
#include "log_channels.h"

#include <setupapi.h>

namespace {

constexpr const char* kPrefix = "CIndirectDisplayMgr::EnableDisplayAdapter()";
constexpr ULONG kProblemDisabled = 22;
constexpr DWORD kDescriptionBytes = 1024;
// The display adapter device interface class.
constexpr GUID kDisplayAdapterInterface = {
    0x5B45201D, 0xF2F2, 0x4F3B, {0x85, 0xBB, 0x30, 0xFF, 0x1F, 0x95, 0x35, 0x99}};

CLogManager& DisplayLog()
{
    return Log(LogChannel::DORV_SERVICE_LOG);
}

} // namespace

CIndirectDisplayMgr::CIndirectDisplayMgr(DeviceInstaller& devices, MutexProbe& mutexes, bool is64BitOS)
    : m_devices(devices), m_mutexes(mutexes), m_description(is64BitOS ? kDescription64 : kDescription32)
{
}

bool CIndirectDisplayMgr::EnableDisplayAdapter(bool enable, bool checkMutexes, unsigned char* changed)
{
    std::lock_guard<std::mutex> hold(m_lock);
    DisplayLog().LogPrintf("%s %s", kPrefix, "Start");
    if (changed != nullptr) {
        *changed = 0;
    }
    bool found = false;
    // The first mutex found wins; the second is then not probed.
    if (checkMutexes && m_mutexes.Exists(kPluvaneMutex)) {
        DisplayLog().LogPrintf("%s Find Mutex!!", kPrefix);
    } else if (checkMutexes && m_mutexes.Exists(kSendoraMutex)) {
        DisplayLog().LogPrintf("%s Find Mutex(Wombel)!!", kPrefix);
    } else {
        found = ChangeFirstMatching(enable, changed);
    }
    DisplayLog().LogPrintf("%s %s", kPrefix, "End");
    return found;
}

bool CIndirectDisplayMgr::ChangeFirstMatching(bool enable, unsigned char* changed)
{
    auto set = m_devices.DevicesWithInterface(kDisplayAdapterInterface, false);
    if (!set) {
        DisplayLog().LogPrintf("%s SetupDiGetClassDevs Error!!", kPrefix);
        return false;
    }
    // Descriptions longer than kDescriptionBytes cannot be read and are passed over.
    return VisitDeviceProperty(*set, SPDRP_DEVICEDESC, kDescriptionBytes, [&](const std::vector<char>& description) {
        const std::string name = PropertyText(description);
        DisplayLog().LogPrintf("%s Check DeviceName:%s", kPrefix, name.c_str());
        if (!ansi_text::EqualsNoCase(name, m_description)) {
            return false;
        }
        DisplayLog().LogPrintf("%s\tTarget Device!!", kPrefix);
        // An unreadable status compares unequal to kProblemDisabled, so that device counts as
        // enabled.
        const bool disabled = set->ProblemCode() == kProblemDisabled;
        DisplayLog().LogPrintf(disabled ? "%s\tDisable!!" : "%s\tEnable!!", kPrefix);
        // disabled equal to enable means the state differs from the wanted one: a disabled device
        // asked to enable, or an enabled one asked to disable.
        if (disabled != enable) {
            DisplayLog().LogPrintf("%s Already!!", kPrefix);
        } else {
            DisplayLog().LogPrintf("%s ChangeStatus!!", kPrefix);
            set->ChangeState(enable ? DICS_ENABLE : DICS_DISABLE, DICS_FLAG_GLOBAL, 0);
            if (changed != nullptr) {
                *changed = 1;
            }
        }
        return true;
    });
}

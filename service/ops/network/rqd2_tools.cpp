#include "network/rqd2_tools.h"

#include "ansi_text.h"

#include <setupapi.h>

namespace {

constexpr DWORD kMaxInstanceId = 512;

} // namespace

CRQD2Tools::CRQD2Tools(const Facilities& facilities, CServiceControl::Sleeper sleep)
    : m_netSet(facilities.registry, facilities.bindings),
      m_serviceControl(facilities.services, std::move(sleep)),
      m_registry(facilities.registry),
      m_devices(facilities.devices)
{
}

long CRQD2Tools::SetDeviceState(bool enable, const std::string& netCfgInstanceId)
{
    auto set = m_devices.PresentDevicesOfClass("Net");
    if (!set) {
        return 0;
    }
    VisitDeviceProperty(*set, SPDRP_DRIVER, 0, [&](const std::vector<char>& driver) {
        auto classKey =
            m_registry.OpenLocalMachine("SYSTEM\\CurrentControlSet\\Control\\Class\\" + PropertyText(driver), KEY_READ);
        if (!classKey) {
            return false;
        }
        const auto id = classKey->Query("NetCfgInstanceID", kMaxInstanceId);
        classKey.reset();
        if (!id || !ansi_text::EqualsNoCase(PropertyText({id->data.begin(), id->data.end()}), netCfgInstanceId)) {
            return false;
        }
        if (enable) {
            set->ChangeState(DICS_ENABLE, DICS_FLAG_GLOBAL, 0);
        }
        set->ChangeState(enable ? DICS_ENABLE : DICS_DISABLE, DICS_FLAG_CONFIGSPECIFIC, 0);
        return false;
    });
    return 1;
}

long CRQD2Tools::RestartDevice(const std::string& netCfgInstanceId)
{
    SetDeviceState(false, netCfgInstanceId);
    return SetDeviceState(true, netCfgInstanceId);
}

/*
 * Counts HID devices whose hardware-ID list holds both the maker's product text and the touch
 * usage text, and can restart on each match. ProductText builds the product text once per count.
 * CountZelvoTouchDevice takes the device set from the injected DeviceInstaller and visits each
 * device's SPDRP_HARDWAREID list, counting a device at most once. Each ID and each step is logged
 * on the project-control channel.
 */
#include "touch/zelvo_touch_device.h"

#include "ansi_text.h"
#include "log_channels.h"
#include "maker_ids.h"

#include <setupapi.h>

#include <cstdio>

namespace {

constexpr const char* kTouchLogPrefix = "CZelvoTouchDevice::CountZelvoTouchDevice()";
constexpr DWORD kHardwareIdBytes = 1024;
// The HID device interface class.
constexpr GUID kHidInterface = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

CLogManager& TouchLog()
{
    return Log(LogChannel::PRJCONTROL_LOG);
}

} // namespace

CZelvoTouchDevice::CZelvoTouchDevice(DeviceInstaller& devices) : m_devices(devices) {}

std::string CZelvoTouchDevice::ProductText()
{
    char text[32];
    // %04X pads to four upper-case hex digits, so an id of 0x12 renders as 0012; the fixed parts
    // plus two four-digit ids take 19 characters.
    std::snprintf(text, sizeof(text), "HID\\VID%04X_PID%04X", maker_ids::kVendorId, maker_ids::kTouchProductId);
    return text;
}

long CZelvoTouchDevice::CountZelvoTouchDevice(bool reset)
{
    TouchLog().LogPrintf("%s start", kTouchLogPrefix);
    auto set = m_devices.DevicesWithInterface(kHidInterface, true);
    if (!set) {
        return 0;
    }
    const std::string product = ProductText();
    long count = 0;
    VisitDeviceProperty(*set, SPDRP_HARDWAREID, kHardwareIdBytes, [&](const std::vector<char>& ids) {
        bool productSeen = false;
        bool touchSeen = false;
        for (const auto& id : SplitMultiSz(ids)) {
            const std::string upper = ansi_text::ToUpper(id);
            TouchLog().LogPrintf("%s HardwareID:%s", kTouchLogPrefix, upper.c_str());
            // The comparison is a substring search in the upper-cased ID. Because of the else, one
            // ID never sets both flags, so a device counts only when one ID holds the product text
            // and a different ID holds the usage text.
            if (upper.find(product) != std::string::npos) {
                productSeen = true;
            } else if (upper.find(kTouchUsage) != std::string::npos) {
                touchSeen = true;
            }
            if (productSeen && touchSeen) {
                TouchLog().LogPrintf("%s Find!!", kTouchLogPrefix);
                ++count;
                if (reset) {
                    TouchLog().LogPrintf("%s Reset!!", kTouchLogPrefix);
                    set->RestartDevNode();
                }
                // The break leaves the ID loop after the first match, so a device adds at most one
                // to the count and triggers at most one restart.
                break;
            }
        }
        TouchLog().LogPrintf("%s", kTouchLogPrefix);
        return false;
    });
    TouchLog().LogPrintf("%s end(%d)", kTouchLogPrefix, static_cast<int>(count));
    return count;
}

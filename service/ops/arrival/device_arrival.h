#pragma once

#include "arrival/device_arrival_system.h"
#include "launch/application_starter.h"
#include "launch/trust_verifier.h"

#include <optional>
#include <string>

// What the service does when a volume arrives: starts the Brinel Pluvane programs for the
// product's USB key, and the Wombel device's own program from its CD-ROM volume, on the
// console user's desktop. Both checks take the control handler's event type and data.
class DeviceArrivalChecks {
public:
    static constexpr size_t kMaxPath = 259;

    DeviceArrivalChecks(DeviceArrivalSystem& system, ApplicationStarter& starter, TrustVerifier& verifier,
                        std::string expectedSigner);

    DWORD DeviceCheck(DWORD eventType, const void* eventData, void* context);
    DWORD WombelDeviceCheck(DWORD eventType, const void* eventData, void* context);

    DWORD GetUsbKeyDriveMask();
    static int CountDriveBits(DWORD mask);
    static char GetDriveLetterAt(int index, DWORD mask);
    // The install folder without leading or trailing backslashes; 0 when it cannot be read
    // or leaves no room for the program paths.
    int GetDorvInstallLocation(std::string& location);

private:
    // The letter whose drive-to-volume entry names the arriving interface, or 0.
    char FindArrivedKey(const std::string& interfaceName, DWORD mask);
    // The drive-to-volume entry as ANSI text (empty when it cannot be converted), nullopt
    // when the entry cannot be read.
    std::optional<std::string> MountedDeviceText(char letter);

    DeviceArrivalSystem& m_system;
    ApplicationStarter& m_starter;
    TrustVerifier& m_verifier;
    std::string m_expectedSigner;
};

/*
 * Locates the dongle behind an arriving interface in three stages that must all pass. The
 * interface name must carry the prefix, a present HID interface must have the maker's vendor and
 * product ids, and a USB volume must have a matching storage vendor and product and a program that
 * passes the signer check. The found paths and the volume root are kept in the public fields.
 * FindDevice clears them first, so a failed search leaves them empty or only partly set.
 */
#include "arrival/wombel_dongle_device_access_info.h"

#include "ansi_text.h"
#include "launch/authenticode_info.h"
#include "maker_ids.h"

#include <utility>

CWombelDongleDeviceAccessInfo::CWombelDongleDeviceAccessInfo(DeviceArrivalSystem& system, TrustVerifier& verifier,
                                                             std::string expectedSigner)
    : m_system(system), m_verifier(verifier), m_expectedSigner(std::move(expectedSigner))
{
}

bool CWombelDongleDeviceAccessInfo::FindDevice(const std::string& interfaceName)
{
    m_strHidDevicePath.clear();
    m_strCdromDevicePath.clear();
    m_strDriveRoot.clear();
    // rfind at position 0 is a case-sensitive prefix test.
    if (interfaceName.rfind(kInterfacePrefix, 0) != 0) {
        return false;
    }
    m_strHidDevicePath = FindHidDevicePath();
    if (m_strHidDevicePath.empty()) {
        return false;
    }
    m_strCdromDevicePath = FindCdromDevicePath();
    return !m_strCdromDevicePath.empty();
}

std::string CWombelDongleDeviceAccessInfo::FindHidDevicePath()
{
    std::string found;
    m_system.ForEachHidInterface([&found](const std::string& path, uint16_t vendorId, uint16_t productId) {
        if (vendorId == maker_ids::kVendorId && productId == maker_ids::kWombelProductId) {
            found = path;
            // The first matching interface wins; returning false stops the walk.
            return false;
        }
        return true;
    });
    return found;
}

std::string CWombelDongleDeviceAccessInfo::FindCdromDevicePath()
{
    std::string device;
    const DWORD drives = m_system.LogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if ((drives & (1u << bit)) == 0) {
            continue;
        }
        const char letter = static_cast<char>('A' + bit);
        const auto storage = m_system.Storage(letter);
        // Vendor and product are compared case-insensitively over their full padded widths,
        // trailing spaces included.
        if (storage && ansi_text::EqualsNoCase(storage->vendor, kStorageVendor) &&
            ansi_text::EqualsNoCase(storage->product, kStorageProduct) && storage->busType == kBusTypeUsb) {
            device = std::string("\\\\.\\") + letter + ":";
            m_strDriveRoot = std::string(1, letter) + ":\\";
            break;
        }
    }
    if (!device.empty()) {
        CAuthenticodeInfo signer(m_verifier, m_expectedSigner);
        // If the first matching volume's program fails the check, no other volume is tried; both
        // outputs are cleared.
        if (!signer.isAuthenticodeCheck(m_strDriveRoot + kProgram)) {
            device.clear();
            m_strDriveRoot.clear();
        }
    }
    return device;
}

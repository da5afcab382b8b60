#pragma once

#include "arrival/device_arrival_system.h"
#include "launch/trust_verifier.h"

#include <string>

// Finds the Wombel device behind an arriving volume: its HID interface with the maker's
// ids and its USB CD-ROM volume whose program carries the maker's signature.
class CWombelDongleDeviceAccessInfo {
public:
    static constexpr const char* kInterfacePrefix = "\\\\?\\USBSTOR#CdRom&Ven_Zelvo&Prod_K_Sendora&";
    static constexpr const char* kStorageVendor = "Zelvo   ";
    static constexpr const char* kStorageProduct = "K Sendora       ";
    static constexpr DWORD kBusTypeUsb = 7;
    static constexpr const char* kProgram = "Zelvo Sendora.exe";

    CWombelDongleDeviceAccessInfo(DeviceArrivalSystem& system, TrustVerifier& verifier, std::string expectedSigner);

    bool FindDevice(const std::string& interfaceName);
    std::string FindHidDevicePath();
    // "\\.\X:" of the device's volume, also setting the volume's root; empty when no volume
    // matches or its program fails the signer check.
    std::string FindCdromDevicePath();

    std::string m_strHidDevicePath;
    std::string m_strCdromDevicePath;
    std::string m_strDriveRoot;

private:
    DeviceArrivalSystem& m_system;
    TrustVerifier& m_verifier;
    std::string m_expectedSigner;
};

#pragma once

#include "registry_access.h"
#include "tcpip_bindings.h"

#include <string>

// The one selected network adapter (chosen by its GUID) and its TCP/IP settings in the
// registry: static address, DHCP switch, a backup of the DHCP mode under a key that the
// caller names, and the rebinding of TCP/IP so that new settings take effect.
class CZV_NetSet {
public:
    static constexpr size_t kMaxKeyPath = 512;
    static constexpr size_t kMaxField = 1023;

    CZV_NetSet(RegistryAccess& registry, TcpipBindings& bindings);
    virtual ~CZV_NetSet() = default;

    long GetPnPIDFromGUID(const std::string& guid);
    long SetIP(const std::string& address, const std::string& mask, DWORD dhcp);
    long RefreshTcpip();
    long InitializeNIC(const std::string& backupKey);
    long UnInitializeNIC(const std::string& backupKey);

    const std::string& PnpInstanceId() const { return m_pnpInstanceId; }
    const std::string& AdapterGuid() const { return m_adapterGuid; }

    // A backup key is taken only below HKLM\SOFTWARE, without empty, "." or ".." parts.
    static bool IsAcceptedBackupKey(const std::string& path);

private:
    bool HasSelection() const { return !m_pnpInstanceId.empty(); }
    std::string InterfaceKeyPath() const;

    RegistryAccess& m_registry;
    TcpipBindings& m_bindings;
    std::string m_pnpInstanceId;
    std::string m_adapterGuid;
};

// "a.b.c.d" of an IPv4 address held in network byte order (first octet in the lowest byte).
std::string DottedDecimal(unsigned long address);

#pragma once

#include <windows.h>
#include <objbase.h>

#include <vector>

// The process-wide COM security of the server: owner and primary group of the current
// token, and a DACL that grants local activation and execution to the local system
// account, the Administrators group and interactive users only.
class CComSecurity {
public:
    static constexpr DWORD kAccessMask = COM_RIGHTS_EXECUTE | COM_RIGHTS_EXECUTE_LOCAL | COM_RIGHTS_ACTIVATE_LOCAL;

    // False when the token or the descriptor cannot be built.
    bool Build();
    PSECURITY_DESCRIPTOR Descriptor() { return &m_descriptor; }
    // CoInitializeSecurity with packet-level authentication and impersonation.
    HRESULT Apply();

private:
    SECURITY_DESCRIPTOR m_descriptor{};
    std::vector<BYTE> m_owner;
    std::vector<BYTE> m_group;
    std::vector<BYTE> m_acl;
};

/*
 * Builds an absolute security descriptor for the process's COM calls and installs it with
 * CoInitializeSecurity. Owner and group come from the current token, and the DACL grants
 * kAccessMask to local system, administrators and interactive users. The descriptor points into
 * m_owner, m_group and m_acl, so these members are kept alongside it.
 */
#include "com_security.h"

#include <objbase.h>

namespace {

// The thread's token when it impersonates, else the process's.
HANDLE OpenCurrentToken()
{
    HANDLE token = nullptr;
    // With OpenAsSelf set to TRUE, access is checked against the process's identity. When the
    // thread is not impersonating, this fails and the process token is used instead.
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
        return token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return token;
    return nullptr;
}

bool CopySid(PSID sid, std::vector<BYTE>& copy)
{
    copy.resize(GetLengthSid(sid));
    return ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid) != FALSE;
}

bool QueryTokenSids(HANDLE token, std::vector<BYTE>& owner, std::vector<BYTE>& group)
{
    BYTE ownerBuffer[512];
    BYTE groupBuffer[512];
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenOwner, ownerBuffer, sizeof ownerBuffer, &size) ||
        !GetTokenInformation(token, TokenPrimaryGroup, groupBuffer, sizeof groupBuffer, &size))
        return false;
    // The SIDs are copied out because they point into the local 512-byte buffers.
    return CopySid(reinterpret_cast<TOKEN_OWNER*>(ownerBuffer)->Owner, owner) &&
           CopySid(reinterpret_cast<TOKEN_PRIMARY_GROUP*>(groupBuffer)->PrimaryGroup, group);
}

} // namespace

bool CComSecurity::Build()
{
    HANDLE token = OpenCurrentToken();
    if (token == nullptr)
        return false;
    const bool haveSids = QueryTokenSids(token, m_owner, m_group);
    CloseHandle(token);
    if (!haveSids)
        return false;

    BYTE sids[3][SECURITY_MAX_SID_SIZE];
    const WELL_KNOWN_SID_TYPE types[3] = {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinInteractiveSid};
    DWORD aclSize = sizeof(ACL);
    for (int i = 0; i < 3; ++i) {
        DWORD sidSize = SECURITY_MAX_SID_SIZE;
        if (!CreateWellKnownSid(types[i], nullptr, sids[i], &sidSize))
            return false;
        // Each ACE's SidStart field overlaps its SID, hence the subtraction of one DWORD. Three
        // ACEs plus the ACL header give the exact size.
        aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sids[i]);
    }
    m_acl.assign(aclSize, 0);
    auto* acl = reinterpret_cast<PACL>(m_acl.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION))
        return false;
    for (auto& sid : sids) {
        if (!AddAccessAllowedAce(acl, ACL_REVISION, kAccessMask, sid))
            return false;
    }
    return InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorOwner(&m_descriptor, m_owner.data(), FALSE) &&
           SetSecurityDescriptorGroup(&m_descriptor, m_group.data(), FALSE) &&
           SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE);
}

HRESULT CComSecurity::Apply()
{
    if (!Build())
        return HRESULT_FROM_WIN32(GetLastError());
    // Passing -1 lets COM choose the authentication services. Calls are authenticated per packet,
    // and servers may impersonate clients. CoInitializeSecurity succeeds only once per process.
    return CoInitializeSecurity(&m_descriptor, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT, RPC_C_IMP_LEVEL_IMPERSONATE,
                                nullptr, EOAC_NONE, nullptr);
}

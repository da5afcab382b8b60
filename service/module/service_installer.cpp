#include "service_installer.h"

#include "service_ids.h"

#include <string>

CServiceInstaller::CServiceInstaller(IServiceManagerPort& manager, const wchar_t* serviceName,
                                     std::function<void()> afterRemoval, SleepFunction sleep)
    : m_manager(manager), m_serviceName(serviceName), m_afterRemoval(std::move(afterRemoval)), m_sleep(sleep)
{
}

BOOL CServiceInstaller::IsInstalled()
{
    return m_manager.Exists(m_serviceName);
}

BOOL CServiceInstaller::InstallService(const wchar_t* programPath)
{
    if (IsInstalled())
        return TRUE;
    const std::wstring quoted = L"\"" + std::wstring(programPath) + L"\"";
    return m_manager.CreateAndStart(m_serviceName, quoted.c_str(), kServiceDescription) ==
           IServiceManagerPort::CreateResult::Started;
}

BOOL CServiceInstaller::UninstallService()
{
    if (!IsInstalled())
        return TRUE;
    if (!m_manager.StopAndDelete(m_serviceName))
        return FALSE;
    // A deleted service stays until it has stopped and every handle to it is closed; a new
    // registration made before that would find it still there.
    for (DWORD waited = 0; waited < kDeletionWaitMs && !m_manager.IsGone(m_serviceName); waited += kDeletionPollMs)
        m_sleep(kDeletionPollMs);
    m_afterRemoval();
    return TRUE;
}

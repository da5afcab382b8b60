#pragma once

#include "firewall_policy.h"

// The Windows Firewall's current profile as the service's clients change it: the firewall
// switch, authorised applications and the switch that forbids all exceptions. The profile
// is obtained at the first call and kept; a failed attempt is retried at the next call.
// Every operation obtains the profile first and answers that failure when it cannot.
class CFirewallControl {
public:
    // Initialises COM on the creating thread (apartment-threaded, OLE1 DDE off).
    explicit CFirewallControl(std::unique_ptr<FirewallPolicy> policy);
    ~CFirewallControl();
    CFirewallControl(const CFirewallControl&) = delete;
    CFirewallControl& operator=(const CFirewallControl&) = delete;

    HRESULT EnsureProfile();
    HRESULT IsFirewallOn(bool& on);
    HRESULT FirewallOn();
    HRESULT FirewallOff();
    HRESULT SetExceptionsNotAllowed(bool notAllowed);
    HRESULT IsAppEnabled(const std::wstring& imagePath, bool& enabled);
    HRESULT AddApp(const std::wstring& imagePath, const std::wstring& name);
    HRESULT RemoveApp(const std::wstring& imagePath);
    HRESULT SetAppEnabled(const std::wstring& imagePath, bool enable);

private:
    HRESULT SetFirewall(bool on);
    // The profile's authorised applications, to look up or change the entry at `imagePath`.
    HRESULT ApplicationsFor(const std::wstring& imagePath, std::unique_ptr<FirewallApplications>& apps);

    std::unique_ptr<FirewallPolicy> m_policy;
    std::unique_ptr<FirewallProfile> m_profile;
    bool m_comInitialised = false;
};

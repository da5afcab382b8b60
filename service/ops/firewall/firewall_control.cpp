/*
 * Wraps a FirewallPolicy seam with COM initialisation and a cached current profile. Each operation
 * first calls EnsureProfile, which asks the policy for the profile only while none is held, then
 * works on the profile or on its authorised applications, which are fetched again for every call.
 * Setting the firewall reads the switch first and writes only when it differs.
 */
#include "firewall_control.h"

#include <objbase.h>

CFirewallControl::CFirewallControl(std::unique_ptr<FirewallPolicy> policy) : m_policy(std::move(policy))
{
    // Only a successful initialisation is balanced at destruction; a thread already in the
    // other apartment model keeps its own.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    m_comInitialised = SUCCEEDED(hr);
}

CFirewallControl::~CFirewallControl()
{
    // The COM references are released before CoUninitialize, while COM is still initialised on
    // this thread.
    m_profile.reset();
    m_policy.reset();
    if (m_comInitialised) {
        CoUninitialize();
    }
}

HRESULT CFirewallControl::EnsureProfile()
{
    // A profile once obtained is kept; after a failure m_profile stays empty, so the next call
    // tries again.
    if (m_profile) {
        return S_OK;
    }
    std::unique_ptr<FirewallProfile> profile;
    const HRESULT hr = m_policy->CurrentProfile(profile);
    if (FAILED(hr)) {
        return hr;
    }
    m_profile = std::move(profile);
    return S_OK;
}

HRESULT CFirewallControl::ApplicationsFor(const std::wstring& imagePath, std::unique_ptr<FirewallApplications>& apps)
{
    if (const HRESULT held = EnsureProfile(); FAILED(held)) {
        return held;
    }
    const HRESULT hr = m_profile->Applications(apps);
    if (FAILED(hr)) {
        return hr;
    }
    // An empty path is refused like a path whose text could not be allocated.
    return imagePath.empty() ? E_OUTOFMEMORY : S_OK;
}

HRESULT CFirewallControl::IsFirewallOn(bool& on)
{
    on = false;
    if (const HRESULT held = EnsureProfile(); FAILED(held)) {
        return held;
    }
    return m_profile->GetFirewallEnabled(on);
}

HRESULT CFirewallControl::SetFirewall(bool on)
{
    bool current = false;
    const HRESULT hr = IsFirewallOn(current);
    // A failed read answers its own result; an already matching switch answers S_OK without
    // writing.
    if (FAILED(hr) || current == on) {
        return hr;
    }
    return m_profile->SetFirewallEnabled(on);
}

HRESULT CFirewallControl::FirewallOn()
{
    return SetFirewall(true);
}

HRESULT CFirewallControl::FirewallOff()
{
    return SetFirewall(false);
}

HRESULT CFirewallControl::SetExceptionsNotAllowed(bool notAllowed)
{
    if (const HRESULT held = EnsureProfile(); FAILED(held)) {
        return held;
    }
    return m_profile->SetExceptionsNotAllowed(notAllowed);
}

HRESULT CFirewallControl::IsAppEnabled(const std::wstring& imagePath, bool& enabled)
{
    enabled = false;
    std::unique_ptr<FirewallApplications> apps;
    if (const HRESULT hr = ApplicationsFor(imagePath, apps); FAILED(hr)) {
        return hr;
    }
    std::unique_ptr<FirewallApplication> entry;
    // No entry for the path is not an error here: the answer is S_OK with enabled false.
    if (FAILED(apps->Item(imagePath, entry))) {
        return S_OK;
    }
    return entry->GetEnabled(enabled);
}

HRESULT CFirewallControl::AddApp(const std::wstring& imagePath, const std::wstring& name)
{
    bool enabled = false;
    HRESULT hr = IsAppEnabled(imagePath, enabled);
    if (FAILED(hr)) {
        return hr;
    }
    // An entry that is already enabled is left as it is; otherwise the collection is fetched again
    // and the entry added.
    if (enabled) {
        return S_OK;
    }
    std::unique_ptr<FirewallApplications> apps;
    if (FAILED(hr = ApplicationsFor(imagePath, apps))) {
        return hr;
    }
    // An empty name is refused with E_OUTOFMEMORY, matching the empty-path case.
    if (name.empty()) {
        return E_OUTOFMEMORY;
    }
    return apps->Add(imagePath, name);
}

HRESULT CFirewallControl::RemoveApp(const std::wstring& imagePath)
{
    std::unique_ptr<FirewallApplications> apps;
    if (const HRESULT hr = ApplicationsFor(imagePath, apps); FAILED(hr)) {
        return hr;
    }
    return apps->Remove(imagePath);
}

HRESULT CFirewallControl::SetAppEnabled(const std::wstring& imagePath, bool enable)
{
    std::unique_ptr<FirewallApplications> apps;
    HRESULT hr = ApplicationsFor(imagePath, apps);
    if (FAILED(hr)) {
        return hr;
    }
    std::unique_ptr<FirewallApplication> entry;
    // Unlike IsAppEnabled, a missing entry answers the lookup's failure.
    if (FAILED(hr = apps->Item(imagePath, entry))) {
        return hr;
    }
    return entry->SetEnabled(enable);
}

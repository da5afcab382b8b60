#pragma once

#include <windows.h>

#include <memory>
#include <string>

// Seam over the Windows Firewall's COM objects (manager, local policy, current profile,
// authorised applications). Booleans read back are true only for VARIANT_TRUE.
class FirewallApplication {
public:
    virtual ~FirewallApplication() = default;
    virtual HRESULT GetEnabled(bool& enabled) = 0;
    virtual HRESULT SetEnabled(bool enabled) = 0;
};

class FirewallApplications {
public:
    virtual ~FirewallApplications() = default;
    // The entry of that image path; a failure when there is none.
    virtual HRESULT Item(const std::wstring& imagePath, std::unique_ptr<FirewallApplication>& entry) = 0;
    // Creates a new authorised-application object with that image path and name and adds it.
    virtual HRESULT Add(const std::wstring& imagePath, const std::wstring& name) = 0;
    virtual HRESULT Remove(const std::wstring& imagePath) = 0;
};

class FirewallProfile {
public:
    virtual ~FirewallProfile() = default;
    virtual HRESULT GetFirewallEnabled(bool& enabled) = 0;
    virtual HRESULT SetFirewallEnabled(bool enabled) = 0;
    virtual HRESULT SetExceptionsNotAllowed(bool notAllowed) = 0;
    virtual HRESULT Applications(std::unique_ptr<FirewallApplications>& applications) = 0;
};

class FirewallPolicy {
public:
    virtual ~FirewallPolicy() = default;
    // The current profile of the local policy, or the failing step's result.
    virtual HRESULT CurrentProfile(std::unique_ptr<FirewallProfile>& profile) = 0;
};

std::unique_ptr<FirewallPolicy> CreateWin32FirewallPolicy();

/*
 * Implements the firewall seam over the netfw COM interfaces. CurrentProfile walks from the
 * manager to the local policy to the current profile; the profile yields the
 * authorised-applications collection, and that collection yields single entries. Each wrapper owns
 * its interface through a ComRef, so dropping the wrapper releases it, and intermediate objects
 * are released when the function that reached them returns. Texts are passed as BSTRs that Bstr
 * builds and frees.
 */
#include "firewall_policy.h"

#include "com_ref.h"

// The firewall identifiers are defined here; the import libraries do not carry them.
#include <initguid.h>
#include <netfw.h>
#include <oleauto.h>

namespace {

class Bstr {
public:
    // Length-counted, so the BSTR holds the string's exact characters; m_text is null when
    // allocation fails, which callers test.
    explicit Bstr(const std::wstring& text) : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

VARIANT_BOOL ToVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// `flag` is true only when `read` succeeds with VARIANT_TRUE; answers what `read` answered.
template <typename Read>
HRESULT ReadFlag(Read read, bool& flag)
{
    // Starting at VARIANT_FALSE keeps the flag false when the read fails without writing.
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT hr = read(&value);
    flag = SUCCEEDED(hr) && value == VARIANT_TRUE;
    return hr;
}

class Win32Application : public FirewallApplication {
public:
    // Takes over the caller's reference; the ComRef releases it with the wrapper.
    explicit Win32Application(INetFwAuthorizedApplication* app) : m_app(app) {}
    HRESULT GetEnabled(bool& enabled) override
    {
        return ReadFlag([this](VARIANT_BOOL* value) { return m_app->get_Enabled(value); }, enabled);
    }
    HRESULT SetEnabled(bool enabled) override { return m_app->put_Enabled(ToVariantBool(enabled)); }

private:
    ComRef<INetFwAuthorizedApplication> m_app;
};

class Win32Applications : public FirewallApplications {
public:
    explicit Win32Applications(INetFwAuthorizedApplications* apps) : m_apps(apps) {}

    HRESULT Item(const std::wstring& imagePath, std::unique_ptr<FirewallApplication>& entry) override
    {
        Bstr path(imagePath);
        if (path.get() == nullptr) {
            return E_OUTOFMEMORY;
        }
        ComRef<INetFwAuthorizedApplication> app;
        const HRESULT hr = m_apps->Item(path.get(), app.put());
        if (SUCCEEDED(hr)) {
            // release hands the reference to the wrapper so this ComRef does not release it; on
            // failure `entry` is left untouched.
            entry = std::make_unique<Win32Application>(app.release());
        }
        return hr;
    }

    HRESULT Add(const std::wstring& imagePath, const std::wstring& name) override
    {
        ComRef<INetFwAuthorizedApplication> app;
        // A fresh in-process authorised-application object, filled in and then given to the
        // collection.
        HRESULT hr = CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_INetFwAuthorizedApplication, reinterpret_cast<void**>(app.put()));
        if (FAILED(hr)) {
            return hr;
        }
        Bstr path(imagePath);
        Bstr display(name);
        if (path.get() == nullptr || display.get() == nullptr) {
            return E_OUTOFMEMORY;
        }
        // The name is set only after the path succeeded; the first failure is answered.
        if (FAILED(hr = app->put_ProcessImageFileName(path.get())) || FAILED(hr = app->put_Name(display.get()))) {
            return hr;
        }
        // This function's own reference is released by app's ComRef on return.
        return m_apps->Add(app.get());
    }

    HRESULT Remove(const std::wstring& imagePath) override
    {
        Bstr path(imagePath);
        if (path.get() == nullptr) {
            return E_OUTOFMEMORY;
        }
        return m_apps->Remove(path.get());
    }

private:
    ComRef<INetFwAuthorizedApplications> m_apps;
};

class Win32Profile : public FirewallProfile {
public:
    explicit Win32Profile(INetFwProfile* profile) : m_profile(profile) {}

    HRESULT GetFirewallEnabled(bool& enabled) override
    {
        return ReadFlag([this](VARIANT_BOOL* value) { return m_profile->get_FirewallEnabled(value); }, enabled);
    }
    HRESULT SetFirewallEnabled(bool enabled) override { return m_profile->put_FirewallEnabled(ToVariantBool(enabled)); }
    HRESULT SetExceptionsNotAllowed(bool notAllowed) override
    {
        return m_profile->put_ExceptionsNotAllowed(ToVariantBool(notAllowed));
    }
    HRESULT Applications(std::unique_ptr<FirewallApplications>& applications) override
    {
        INetFwAuthorizedApplications* apps = nullptr;
        const HRESULT hr = m_profile->get_AuthorizedApplications(&apps);
        if (SUCCEEDED(hr)) {
            // The out-pointer's reference passes to the wrapper.
            applications = std::make_unique<Win32Applications>(apps);
        }
        return hr;
    }

private:
    ComRef<INetFwProfile> m_profile;
};

class Win32FirewallPolicy : public FirewallPolicy {
public:
    HRESULT CurrentProfile(std::unique_ptr<FirewallProfile>& profile) override
    {
        // Manager and policy are released when this call returns; only the profile's reference is
        // kept.
        ComRef<INetFwMgr> manager;
        HRESULT hr = CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                      reinterpret_cast<void**>(manager.put()));
        if (FAILED(hr)) {
            return hr;
        }
        ComRef<INetFwPolicy> policy;
        if (FAILED(hr = manager->get_LocalPolicy(policy.put()))) {
            return hr;
        }
        INetFwProfile* current = nullptr;
        if (FAILED(hr = policy->get_CurrentProfile(&current))) {
            return hr;
        }
        profile = std::make_unique<Win32Profile>(current);
        return S_OK;
    }
};

} // namespace

std::unique_ptr<FirewallPolicy> CreateWin32FirewallPolicy()
{
    return std::make_unique<Win32FirewallPolicy>();
}

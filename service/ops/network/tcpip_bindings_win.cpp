#include "tcpip_bindings.h"

#include "com_ref.h"

#include <netcfgx.h>

namespace {

class Win32BindingPath : public TcpipBindingPath {
public:
    Win32BindingPath(INetCfg* config, INetCfgBindingPath* path) : m_config(config), m_path(path) {}

    HRESULT IsEnabled() override { return m_path->IsEnabled(); }
    void Enable(bool enable) override { m_path->Enable(enable ? TRUE : FALSE); }
    void Apply() override { m_config->Apply(); }

private:
    INetCfg* m_config;
    INetCfgBindingPath* m_path;
};

class Win32TcpipBindings : public TcpipBindings {
public:
    void ForEachPath(const Visitor& visit) override
    {
        ComRef<INetCfg> config;
        if (FAILED(CoCreateInstance(CLSID_CNetCfg, nullptr, CLSCTX_INPROC_SERVER, IID_INetCfg,
                                    reinterpret_cast<void**>(config.put())))) {
            return;
        }
        ComRef<INetCfgLock> lock;
        if (FAILED(config->QueryInterface(IID_INetCfgLock, reinterpret_cast<void**>(lock.put())))) {
            return;
        }
        // Without the lock the configuration refuses the changes; that is not an error here.
        LPWSTR holder = nullptr;
        const bool locked = lock->AcquireWriteLock(5, L"IPaddrSetup", &holder) == S_OK;
        if (holder != nullptr) {
            CoTaskMemFree(holder);
        }
        config->Initialize(nullptr);
        Walk(config.get(), visit);
        config->Uninitialize();
        if (locked) {
            lock->ReleaseWriteLock();
        }
    }

private:
    static void Walk(INetCfg* config, const Visitor& visit)
    {
        ComRef<INetCfgComponent> tcpip;
        if (config->FindComponent(L"MS_TCPIP", tcpip.put()) != S_OK) {
            return;
        }
        ComRef<INetCfgComponentBindings> bindings;
        if (FAILED(tcpip->QueryInterface(IID_INetCfgComponentBindings, reinterpret_cast<void**>(bindings.put())))) {
            return;
        }
        ComRef<IEnumNetCfgBindingPath> paths;
        if (FAILED(bindings->EnumBindingPaths(EBP_BELOW, paths.put()))) {
            return;
        }
        paths->Reset();
        for (;;) {
            ComRef<INetCfgBindingPath> path;
            ULONG fetched = 0;
            if (paths->Next(1, path.put(), &fetched) != S_OK || fetched != 1) {
                return;
            }
            LPWSTR token = nullptr;
            if (FAILED(path->GetPathToken(&token)) || token == nullptr) {
                continue;
            }
            const std::wstring text(token);
            CoTaskMemFree(token);
            Win32BindingPath wrapped(config, path.get());
            if (!visit(text, wrapped)) {
                return;
            }
        }
    }
};

} // namespace

std::unique_ptr<TcpipBindings> CreateWin32TcpipBindings()
{
    return std::make_unique<Win32TcpipBindings>();
}

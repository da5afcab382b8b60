#pragma once

#include "com_operations.h"
#include "server_lock.h"

#include <unknwn.h>
#include <oaidl.h>

// The class object of CVEXAUTL_ENSVA: a new object per activation. A factory lock holds
// the server like an object does.
class CVEXAUTL_ENSVAFactory final : public IClassFactory {
public:
    CVEXAUTL_ENSVAFactory(IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo);
    ~CVEXAUTL_ENSVAFactory();
    CVEXAUTL_ENSVAFactory(const CVEXAUTL_ENSVAFactory&) = delete;
    CVEXAUTL_ENSVAFactory& operator=(const CVEXAUTL_ENSVAFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // The module owns the class object; references do not end its life.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    IComOperations& m_operations;
    IServerLock& m_lock;
    ITypeInfo* m_typeInfo;
};

// The type information of IVEXAUTL_ENSVA from the type library embedded in `module`.
HRESULT LoadInterfaceTypeInfo(HMODULE module, ITypeInfo** typeInfo);

#pragma once

#include "com_operations.h"
#include "server_lock.h"

#include <unknwn.h>
#include <oaidl.h>

// The class object of CVEXAUTL_ENSVA: a new object per activation. A factory lock holds
// the server like an object does. It lives while a reference is held: its creator's, the
// class registration's and those of clients, which may outlast the registration.
class CVEXAUTL_ENSVAFactory final : public IClassFactory {
public:
    // Starts with one reference, its creator's.
    CVEXAUTL_ENSVAFactory(IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo);
    CVEXAUTL_ENSVAFactory(const CVEXAUTL_ENSVAFactory&) = delete;
    CVEXAUTL_ENSVAFactory& operator=(const CVEXAUTL_ENSVAFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // The last release deletes the class object.
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    ~CVEXAUTL_ENSVAFactory();

    LONG m_refCount = 1;
    IComOperations& m_operations;
    IServerLock& m_lock;
    ITypeInfo* m_typeInfo;
};

// The type information of IVEXAUTL_ENSVA from the type library embedded in `module`.
HRESULT LoadInterfaceTypeInfo(HMODULE module, ITypeInfo** typeInfo);

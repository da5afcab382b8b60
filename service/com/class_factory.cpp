/*
 * Implements the class object that creates CVEXAUTL_ENSVA instances, handing its operations,
 * server lock and type info to each one. It holds one reference on the type info for its whole
 * life. Its reference count is interlocked, and the last Release deletes it. LoadInterfaceTypeInfo
 * reads the type library from the module's own file and takes out the interface's type info.
 */
#include "class_factory.h"

#include "vexautl_ensva.h"

CVEXAUTL_ENSVAFactory::CVEXAUTL_ENSVAFactory(IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo)
    : m_operations(operations), m_lock(lock), m_typeInfo(typeInfo)
{
    m_typeInfo->AddRef();
}

CVEXAUTL_ENSVAFactory::~CVEXAUTL_ENSVAFactory()
{
    m_typeInfo->Release();
}

ULONG CVEXAUTL_ENSVAFactory::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG CVEXAUTL_ENSVAFactory::Release()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT CVEXAUTL_ENSVAFactory::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CVEXAUTL_ENSVAFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    return CVEXAUTL_ENSVA::Create(outer, m_operations, m_lock, m_typeInfo, iid, object);
}

HRESULT CVEXAUTL_ENSVAFactory::LockServer(BOOL lock)
{
    if (lock)
        m_lock.Lock();
    else
        m_lock.Unlock();
    return S_OK;
}

HRESULT LoadInterfaceTypeInfo(HMODULE module, ITypeInfo** typeInfo)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, so it is refused like a failed call.
    if (length == 0 || length >= MAX_PATH)
        return HRESULT_FROM_WIN32(GetLastError());
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library without writing registry entries.
    HRESULT result = LoadTypeLibEx(path, REGKIND_NONE, &library);
    if (FAILED(result))
        return result;
    result = library->GetTypeInfoOfGuid(IID_IVEXAUTL_ENSVA, typeInfo);
    library->Release();
    return result;
}

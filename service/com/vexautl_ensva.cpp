/*
 * Implements the aggregatable COM object. Creation and reference counting run through the nested
 * Inner object, and the public IUnknown methods forward to the controlling unknown. IDispatch is
 * served by the loaded type info, which calls back into the vtable methods. The working methods
 * fall into three groups: those behind the tool-holder check (WithTools, or WithToolsAndText after
 * taking a text argument), firewall and IP-address methods that call their operation directly, and
 * empty methods that answer S_FALSE. Each object holds one server lock and one type-info reference
 * from construction to destruction.
 */
#include "vexautl_ensva.h"

#include "text_argument.h"

#include <new>
#include <string>

namespace {

// Out values are written only through non-null pointers, so callers may pass null for any out
// argument.
void Put(LONG* out, LONG value)
{
    if (out != nullptr)
        *out = value;
}

} // namespace

HRESULT CVEXAUTL_ENSVA::Create(IUnknown* outer, IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo,
                               REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // An aggregating outer must receive the inner IUnknown; any other iid with an outer is refused
    // before anything is allocated.
    if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    // nothrow turns an allocation failure into E_OUTOFMEMORY rather than an exception.
    auto* created = new (std::nothrow) CVEXAUTL_ENSVA(outer, operations, lock, typeInfo);
    if (created == nullptr)
        return E_OUTOFMEMORY;
    // The object starts at 1; a successful query makes it 2, and the release leaves 1, owned by
    // the caller. A failed query drops it to 0 and deletes the object, with *object left null.
    const HRESULT result = created->m_inner.QueryInterface(iid, object);
    created->m_inner.Release();
    return result;
}

// Without an outer object the controlling unknown is the object's own Inner, so delegation leads
// back to its own count.
CVEXAUTL_ENSVA::CVEXAUTL_ENSVA(IUnknown* outer, IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo)
    : m_outer(outer != nullptr ? outer : &m_inner), m_operations(operations), m_lock(lock), m_typeInfo(typeInfo)
{
    m_typeInfo->AddRef();
    // Each live object keeps the server locked until its destructor unlocks it.
    m_lock.Lock();
}

CVEXAUTL_ENSVA::~CVEXAUTL_ENSVA()
{
    m_typeInfo->Release();
    m_lock.Unlock();
}

HRESULT CVEXAUTL_ENSVA::Inner::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // IUnknown answers the inner object itself, which an aggregating outer keeps as its
    // non-delegating unknown; the other interfaces answer the outward face.
    if (IsEqualIID(iid, IID_IUnknown)) {
        *object = static_cast<IUnknown*>(this);
    } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IVEXAUTL_ENSVA)) {
        *object = static_cast<IVEXAUTL_ENSVA*>(&m_owner);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The AddRef goes through the returned pointer, so for the outward interfaces an aggregated
    // object raises the outer's count, not its own.
    static_cast<IUnknown*>(*object)->AddRef();
    return S_OK;
}

ULONG CVEXAUTL_ENSVA::Inner::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_owner.m_refs));
}

ULONG CVEXAUTL_ENSVA::Inner::Release()
{
    const LONG refs = InterlockedDecrement(&m_owner.m_refs);
    if (refs == 0)
        delete &m_owner;
    return static_cast<ULONG>(refs);
}

HRESULT CVEXAUTL_ENSVA::QueryInterface(REFIID iid, void** object)
{
    return m_outer->QueryInterface(iid, object);
}

ULONG CVEXAUTL_ENSVA::AddRef()
{
    return m_outer->AddRef();
}

ULONG CVEXAUTL_ENSVA::Release()
{
    return m_outer->Release();
}

HRESULT CVEXAUTL_ENSVA::GetTypeInfoCount(UINT* count)
{
    // The object offers exactly one type info, the interface's.
    if (count == nullptr)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CVEXAUTL_ENSVA::GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo)
{
    if (typeInfo == nullptr)
        return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    // The caller receives its own reference, to release when done.
    m_typeInfo->AddRef();
    *typeInfo = m_typeInfo;
    return S_OK;
}

HRESULT CVEXAUTL_ENSVA::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* dispIds)
{
    // IDispatch reserves this argument for IID_NULL; any other value is rejected.
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    return DispGetIDsOfNames(m_typeInfo, names, count, dispIds);
}

HRESULT CVEXAUTL_ENSVA::Invoke(DISPID dispId, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argError)
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    // The type info unpacks the DISPPARAMS, calls the matching vtable method through this
    // interface pointer and packs the out values and HRESULT back.
    return m_typeInfo->Invoke(static_cast<IVEXAUTL_ENSVA*>(this), dispId, flags, params, result, exception, argError);
}

HRESULT CVEXAUTL_ENSVA::EmptyWithToolCheck(LONG* out)
{
    // Every empty method answers S_FALSE, with or without the tool holder.
    if (!m_operations.HasTools())
        Put(out, 0);
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::OpenDevice(LONG* plRetVal)
{
    return EmptyWithToolCheck(plRetVal);
}

// The VARIANT argument is never read.
HRESULT CVEXAUTL_ENSVA::OpenNdisDevice(VARIANT*, LONG* plRetVal)
{
    return EmptyWithToolCheck(plRetVal);
}

// Neither the OID, the data nor the size is used.
HRESULT CVEXAUTL_ENSVA::GetOIDData(ULONG, VARIANT*, LONG, LONG* plRet)
{
    return EmptyWithToolCheck(plRet);
}

HRESULT CVEXAUTL_ENSVA::SetOIDData(ULONG, VARIANT*, LONG, LONG* plRet)
{
    return EmptyWithToolCheck(plRet);
}

// Unlike the other empty device methods, it skips the tool check and never writes its out value.
HRESULT CVEXAUTL_ENSVA::CloseDevice(LONG*)
{
    return S_FALSE;
}

namespace {

// The frame of the methods that work on the tool holder: without it they answer 0 and S_FALSE.
template <typename Work>
HRESULT WithTools(IComOperations& operations, LONG* out, Work work)
{
    if (!operations.HasTools()) {
        Put(out, 0);
        return S_FALSE;
    }
    // The operation's value becomes the out value, and the call answers S_OK whatever that value
    // is.
    Put(out, work());
    return S_OK;
}

// The same after taking one text argument; a refused argument answers 0 and E_INVALIDARG.
template <typename Work>
HRESULT WithToolsAndText(IComOperations& operations, bool (*take)(const VARIANT*, std::string&),
                         const VARIANT* argument, LONG* out, Work work)
{
    std::string text;
    // The argument is taken before the tool check, so a refused argument answers E_INVALIDARG even
    // without the tool holder.
    if (!take(argument, text)) {
        Put(out, 0);
        return E_INVALIDARG;
    }
    // text lives in this frame, so the lambda's reference to it stays valid through the call.
    return WithTools(operations, out, [&] { return work(text); });
}

} // namespace

HRESULT CVEXAUTL_ENSVA::SetIP(ULONG ulIP, ULONG ulSubnet, LONG lDHCP, LONG* plRet)
{
    return WithTools(m_operations, plRet, [&] { return m_operations.SetIP(ulIP, ulSubnet, lDHCP); });
}

HRESULT CVEXAUTL_ENSVA::RefreshTcpip(LONG* plRet)
{
    return WithTools(m_operations, plRet, [&] { return m_operations.RefreshTcpip(); });
}

HRESULT CVEXAUTL_ENSVA::GetPnPIDFromGUID(VARIANT* lpvGUID, LONG* plRet)
{
    // The GUID is short text: more than 255 bytes answers E_INVALIDARG.
    return WithToolsAndText(m_operations, &TakeShortText, lpvGUID, plRet,
                            [&](const std::string& guid) { return m_operations.GetPnPIDFromGUID(guid); });
}

HRESULT CVEXAUTL_ENSVA::SCStartService(VARIANT* lpvServiceName, LONG lEnum, LONG* plRet)
{
    // lEnum passes through unchanged as enumDependents.
    return WithToolsAndText(m_operations, &TakeShortText, lpvServiceName, plRet,
                            [&](const std::string& name) { return m_operations.SCStartService(name, lEnum); });
}

HRESULT CVEXAUTL_ENSVA::SCStopService(VARIANT* lpvServiceName, LONG lEnum, LONG* plRet)
{
    return WithToolsAndText(m_operations, &TakeShortText, lpvServiceName, plRet,
                            [&](const std::string& name) { return m_operations.SCStopService(name, lEnum); });
}

HRESULT CVEXAUTL_ENSVA::SCIsServiceActiveWIN32(VARIANT* lpvServiceName, LONG* plRet)
{
    return WithToolsAndText(m_operations, &TakeShortText, lpvServiceName, plRet,
                            [&](const std::string& name) { return m_operations.SCIsServiceActiveWIN32(name); });
}

HRESULT CVEXAUTL_ENSVA::SCIsServiceActiveDRIVER(VARIANT* lpvServiceName, LONG* plRet)
{
    return WithToolsAndText(m_operations, &TakeShortText, lpvServiceName, plRet,
                            [&](const std::string& name) { return m_operations.SCIsServiceActiveDRIVER(name); });
}

HRESULT CVEXAUTL_ENSVA::DeviceEnableDisable(VARIANT* lpvDeviceStr, LONG* plRet)
{
    // Device identifiers are long text, cut at 1024 bytes instead of refused.
    return WithToolsAndText(m_operations, &TakeLongText, lpvDeviceStr, plRet,
                            [&](const std::string& device) { return m_operations.DeviceEnableDisable(device); });
}

HRESULT CVEXAUTL_ENSVA::DeviceEnable(VARIANT* lpvDeviceStr, LONG* plRet)
{
    return WithToolsAndText(m_operations, &TakeLongText, lpvDeviceStr, plRet,
                            [&](const std::string& device) { return m_operations.DeviceEnable(device); });
}

HRESULT CVEXAUTL_ENSVA::DeviceDisable(VARIANT* lpvDeviceStr, LONG* plRet)
{
    return WithToolsAndText(m_operations, &TakeLongText, lpvDeviceStr, plRet,
                            [&](const std::string& device) { return m_operations.DeviceDisable(device); });
}

HRESULT CVEXAUTL_ENSVA::InitializeNIC(VARIANT* lpvRegKey, LONG* plRet)
{
    // The backup key is short text.
    return WithToolsAndText(m_operations, &TakeShortText, lpvRegKey, plRet,
                            [&](const std::string& key) { return m_operations.InitializeNIC(key); });
}

HRESULT CVEXAUTL_ENSVA::UnInitializeNIC(VARIANT* lpvRegKey, LONG* plRet)
{
    return WithToolsAndText(m_operations, &TakeShortText, lpvRegKey, plRet,
                            [&](const std::string& key) { return m_operations.UnInitializeNIC(key); });
}

HRESULT CVEXAUTL_ENSVA::FWOn(LONG lOn, LONG* plRet)
{
    // Out starts at 0, so an operation that does not write it leaves 0. The HRESULT is the
    // operation's, and firewall methods skip the tool check.
    Put(plRet, 0);
    return m_operations.FWOn(lOn, plRet);
}

HRESULT CVEXAUTL_ENSVA::FWApp(VARIANT* lpvAppPath, VARIANT* lpvDisplayName, LONG lAdd, LONG* plRet)
{
    Put(plRet, 0);
    std::wstring path;
    std::wstring name;
    // The display name is taken only after the path; either refusal answers E_INVALIDARG with out
    // 0.
    if (!TakeWideText(lpvAppPath, path) || !TakeWideText(lpvDisplayName, name))
        return E_INVALIDARG;
    return m_operations.FWApp(path, name, lAdd, plRet);
}

HRESULT CVEXAUTL_ENSVA::FWAppEnable(VARIANT* lpvAppPath, LONG lEnable, LONG* plRet)
{
    Put(plRet, 0);
    std::wstring path;
    if (!TakeWideText(lpvAppPath, path))
        return E_INVALIDARG;
    return m_operations.FWAppEnable(path, lEnable, plRet);
}

HRESULT CVEXAUTL_ENSVA::FWExceptionsNotAllow(LONG lNotAllow, LONG* plRet)
{
    Put(plRet, 0);
    return m_operations.FWExceptionsNotAllow(lNotAllow, plRet);
}

HRESULT CVEXAUTL_ENSVA::CloseAudio(LONG*)
{
    // The audio methods answer S_FALSE and write no out value.
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::OpenAudio(VARIANT*, LONG*)
{
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::GetBlockSize(LONG*)
{
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::ReadBlock(VARIANT*, ULONG, LONG*)
{
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::EnableAudio(LONG*)
{
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::DisableAudio(LONG*)
{
    return S_FALSE;
}

HRESULT CVEXAUTL_ENSVA::AddIPAddressSV(LONG lIpAddr, LONG lIpMask, LONG lIndex, ULONG* pNTEContext, ULONG* pNTEInstance,
                                       LONG* plRetVal)
{
    // There is no tool check: the operation's value becomes the out value, the NTE pointers go to
    // it as given, and the call answers S_OK.
    Put(plRetVal, m_operations.AddIPAddressSV(lIpAddr, lIpMask, lIndex, pNTEContext, pNTEInstance));
    return S_OK;
}

HRESULT CVEXAUTL_ENSVA::DeleteIPAddressSV(ULONG ulNTEContext, LONG* plRetVal)
{
    Put(plRetVal, m_operations.DeleteIPAddressSV(ulNTEContext));
    return S_OK;
}

HRESULT CVEXAUTL_ENSVA::LaunchNetworkProjectionInteractive(VARIANT* lpvInstallPath, VARIANT* lpvParam, LONG* plRetVal)
{
    std::string installPath;
    std::string parameters;
    // Short-circuiting means a null pointer stops before any text is taken, and a refused
    // parameters text leaves the install path untaken.
    const bool taken = lpvInstallPath != nullptr && lpvParam != nullptr && plRetVal != nullptr &&
                       TakeLongText(lpvParam, parameters) && TakeLongText(lpvInstallPath, installPath);
    // The operation gets both texts or two nulls, never one of each, and its HRESULT is returned
    // as is.
    return m_operations.LaunchNetworkProjectionInteractive(taken ? &installPath : nullptr,
                                                           taken ? &parameters : nullptr);
}

HRESULT CVEXAUTL_ENSVA::EnumZelvoTouchDevice(VARIANT_BOOL bReset, LONG* plRetVal)
{
    // VARIANT_BOOL counts as true for any nonzero value, VARIANT_TRUE (-1) included.
    Put(plRetVal, m_operations.EnumZelvoTouchDevice(bReset != 0));
    return S_OK;
}

HRESULT CVEXAUTL_ENSVA::EnableIndirectDisplayAdapter(VARIANT_BOOL bEnable, LONG* plRetVal, LONG* plRetChangeDisplay)
{
    // Both start at -1, so an out value the operation leaves unset reaches the caller as -1.
    long found = -1;
    long changed = -1;
    m_operations.EnableIndirectDisplayAdapter(bEnable != 0, &found, &changed);
    Put(plRetVal, found);
    Put(plRetChangeDisplay, changed);
    return S_OK;
}

/*
 * Declares the aggregatable object behind IVEXAUTL_ENSVA together with its nested Inner unknown.
 * Inner holds the reference count on the object's behalf and decides which interfaces are
 * answered. The object's own IUnknown methods only forward to m_outer, which is either Inner or an
 * aggregating outer object. Constructor and destructor are private: objects come only from Create,
 * and only Inner::Release deletes one. Operations and lock are held by reference and not owned;
 * the type info gets one reference per object.
 */
#pragma once

#include "com_operations.h"
#include "server_lock.h"
#include "zva_vexautl_ensv.h"

// The COM object of the utility service. It has no state of its own: every method takes
// its arguments and hands the work to the service's operations. IDispatch runs through the
// type library, so clients call by the DISPIDs declared there. It can be aggregated.
class CVEXAUTL_ENSVA final : public IVEXAUTL_ENSVA {
public:
    // Creates an object and answers `iid` of it; with `outer`, only IUnknown can be asked for.
    static HRESULT Create(IUnknown* outer, IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo,
                          REFIID iid, void** object);

    // IUnknown, delegating to the controlling unknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Goes to the controlling unknown, so an aggregated object counts on its outer.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    // Only index 0 exists; the caller receives its own reference.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
    // Names resolve only for IID_NULL, through the type info.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispIds) override;
    // Dispatches through the type info into the methods below.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispId, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    // IVEXAUTL_ENSVA
    HRESULT STDMETHODCALLTYPE OpenDevice(LONG* plRetVal) override;
    // Like OpenDevice, these ignore their arguments, write 0 only without the tool holder, and
    // answer S_FALSE.
    HRESULT STDMETHODCALLTYPE OpenNdisDevice(VARIANT* lpvDriveStr, LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE GetOIDData(ULONG ulOid, VARIANT* lpvData, LONG lSize, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE SetOIDData(ULONG ulOid, VARIANT* lpvData, LONG lSize, LONG* plRet) override;
    // Answers S_FALSE without checking tools or writing plRet.
    HRESULT STDMETHODCALLTYPE CloseDevice(LONG* plRet) override;
    // SetIP through DeviceDisable, InitializeNIC and UnInitializeNIC work only with the tool
    // holder present; otherwise plRet is 0 and the answer S_FALSE.
    HRESULT STDMETHODCALLTYPE SetIP(ULONG ulIP, ULONG ulSubnet, LONG lDHCP, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE RefreshTcpip(LONG* plRet) override;
    // GUIDs and service names are short text; device strings are long text.
    HRESULT STDMETHODCALLTYPE GetPnPIDFromGUID(VARIANT* lpvGUID, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE SCStartService(VARIANT* lpvServiceName, LONG lEnum, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE SCStopService(VARIANT* lpvServiceName, LONG lEnum, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE SCIsServiceActiveWIN32(VARIANT* lpvServiceName, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE SCIsServiceActiveDRIVER(VARIANT* lpvServiceName, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE DeviceEnableDisable(VARIANT* lpvDeviceStr, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE DeviceEnable(VARIANT* lpvDeviceStr, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE DeviceDisable(VARIANT* lpvDeviceStr, LONG* plRet) override;
    // The firewall methods skip the tool check; plRet starts at 0 and the HRESULT is the
    // operation's.
    HRESULT STDMETHODCALLTYPE FWOn(LONG lOn, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE FWApp(VARIANT* lpvAppPath, VARIANT* lpvDisplayName, LONG lAdd, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE FWAppEnable(VARIANT* lpvAppPath, LONG lEnable, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE FWExceptionsNotAllow(LONG lNotAllow, LONG* plRet) override;
    // The audio methods answer S_FALSE and leave their out values alone.
    HRESULT STDMETHODCALLTYPE CloseAudio(LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE OpenAudio(VARIANT* lpvCtlName, LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE GetBlockSize(LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE ReadBlock(VARIANT* lpvData, ULONG lSize, LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE EnableAudio(LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE DisableAudio(LONG* plRetVal) override;
    // Always S_OK; plRetVal carries the operation's value.
    HRESULT STDMETHODCALLTYPE AddIPAddressSV(LONG lIpAddr, LONG lIpMask, LONG lIndex, ULONG* pNTEContext,
                                             ULONG* pNTEInstance, LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE DeleteIPAddressSV(ULONG ulNTEContext, LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE LaunchNetworkProjectionInteractive(VARIANT* lpvInstallPath, VARIANT* lpvParam,
                                                                 LONG* plRetVal) override;
    // bReset and bEnable count as true for any nonzero value.
    HRESULT STDMETHODCALLTYPE EnumZelvoTouchDevice(VARIANT_BOOL bReset, LONG* plRetVal) override;
    HRESULT STDMETHODCALLTYPE EnableIndirectDisplayAdapter(VARIANT_BOOL bEnable, LONG* plRetVal,
                                                           LONG* plRetChangeDisplay) override;
    HRESULT STDMETHODCALLTYPE InitializeNIC(VARIANT* lpvRegKey, LONG* plRet) override;
    HRESULT STDMETHODCALLTYPE UnInitializeNIC(VARIANT* lpvRegKey, LONG* plRet) override;

private:
    // The object's own IUnknown: it owns the reference count and answers the interfaces.
    class Inner final : public IUnknown {
    public:
        // Holds the owner by reference; it lives inside the owner and is destroyed with it.
        explicit Inner(CVEXAUTL_ENSVA& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        CVEXAUTL_ENSVA& m_owner;
    };

    // Takes a server lock and a type-info reference, both released by the destructor.
    CVEXAUTL_ENSVA(IUnknown* outer, IComOperations& operations, IServerLock& lock, ITypeInfo* typeInfo);
    ~CVEXAUTL_ENSVA();

    // An empty method: out 0 only while the tool holder is absent.
    HRESULT EmptyWithToolCheck(LONG* out);

    // As a member, its address serves as the controlling unknown for the object's whole life.
    Inner m_inner{*this};
    // Never null: the aggregating outer, or &m_inner.
    IUnknown* m_outer;
    // Starts at 1 for the reference Create releases after its query.
    LONG m_refs = 1;
    IComOperations& m_operations;
    IServerLock& m_lock;
    // One reference is held from construction to destruction.
    ITypeInfo* m_typeInfo;
};

/*
 * Unit tests for the object that CVEXAUTL_ENSVAFactory creates, with FakeComOperations receiving
 * the forwarded work. The fake records each forwarded call as text and returns answer, and its
 * tools flag says whether a tool holder exists. Before every test the fixture loads the
 * interface's type information, builds one factory around the fake, a CountingLock and that type
 * information, and creates one object. Tests drive the methods both through the vtable and through
 * IDispatch, then check the returned HRESULTs, the out values against the 77 sentinel, the
 * recorded calls and the lock count.
 */
#include "byte_argument.h"
#include "class_factory.h"
#include "dispatch_call.h"
#include "fake_com_operations.h"
#include "vexautl_ensva.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dispatch::Long;
using dispatch::Reference;

// A sentinel written into out parameters beforehand, so that a test can tell an untouched value
// from one the method wrote.
constexpr LONG kUnwritten = 77;

class VexautlEnsvaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The type information is handed to the factory, and the lifetime test detects the factory
        // through that reference count.
        ASSERT_EQ(LoadInterfaceTypeInfo(nullptr, &typeInfo), S_OK);
        factory = new CVEXAUTL_ENSVAFactory(operations, lock, typeInfo);
        // Creating this object takes one server lock, which is why the lock test starts at a count
        // of 1.
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IVEXAUTL_ENSVA, reinterpret_cast<void**>(&object)), S_OK);
    }
    void TearDown() override
    {
        // Tests that release object or factory themselves set the pointer to null, so that it is
        // not released twice.
        if (object != nullptr)
            object->Release();
        if (factory != nullptr)
            factory->Release();
        typeInfo->Release();
        CoUninitialize();
    }

    FakeComOperations operations;
    CountingLock lock;
    ITypeInfo* typeInfo = nullptr;
    CVEXAUTL_ENSVAFactory* factory = nullptr;
    IVEXAUTL_ENSVA* object = nullptr;
};

TEST_F(VexautlEnsvaTest, MethodsHaveTheirDispidsInDeclarationOrder)
{
    const wchar_t* names[] = {
        L"OpenDevice",
        L"OpenNdisDevice",
        L"GetOIDData",
        L"SetOIDData",
        L"CloseDevice",
        L"SetIP",
        L"RefreshTcpip",
        L"GetPnPIDFromGUID",
        L"SCStartService",
        L"SCStopService",
        L"SCIsServiceActiveWIN32",
        L"SCIsServiceActiveDRIVER",
        L"DeviceEnableDisable",
        L"DeviceEnable",
        L"DeviceDisable",
        L"FWOn",
        L"FWApp",
        L"FWAppEnable",
        L"FWExceptionsNotAllow",
        L"CloseAudio",
        L"OpenAudio",
        L"GetBlockSize",
        L"ReadBlock",
        L"EnableAudio",
        L"DisableAudio",
        L"AddIPAddressSV",
        L"DeleteIPAddressSV",
        L"LaunchNetworkProjectionInteractive",
        L"EnumZelvoTouchDevice",
        L"EnableIndirectDisplayAdapter",
        L"InitializeNIC",
        L"UnInitializeNIC",
    };
    // DISPIDs are the 1-based positions in names: OpenDevice is 1 and UnInitializeNIC is 32.
    for (DISPID expected = 1; expected <= 32; ++expected) {
        LPOLESTR name = const_cast<LPOLESTR>(names[expected - 1]);
        DISPID id = 0;
        ASSERT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << expected;
        EXPECT_EQ(id, expected);
    }
    UINT count = 0;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
}

TEST_F(VexautlEnsvaTest, DispatchReachesTheWorkingMethodsByDispid)
{
    VARIANT result;
    operations.answer = 1;
    // With answer set to 1, the fake's result comes back in the VARIANT as a 4-byte integer.
    ASSERT_EQ(dispatch::Invoke(object, 6, {Long(0x0100A8C0), Long(0x00FFFFFF), Long(0)}, &result), S_OK);
    EXPECT_EQ(V_I4(&result), 1);

    ByteArgument name("Spooler");
    ASSERT_EQ(dispatch::Invoke(object, 9, {Reference(name.get()), Long(1)}, &result), S_OK);

    ULONG context = 0;
    ULONG instance = 0;
    ASSERT_EQ(dispatch::Invoke(
                  object, 26,
                  {Long(1), Long(2), Long(3), dispatch::ULongReference(&context), dispatch::ULongReference(&instance)},
                  &result),
              S_OK);
    EXPECT_EQ(context, 11u);
    EXPECT_EQ(instance, 22u);

    // Parameters declared without a direction are passed by reference.
    LONG count = kUnwritten;
    ASSERT_EQ(dispatch::Invoke(object, 29, {dispatch::Bool(true), dispatch::LongReference(&count)}, &result), S_OK);
    EXPECT_EQ(count, 1);

    // The fake records integers in decimal, so 0x0100A8C0 appears as 16820416 and 0x00FFFFFF as
    // 16777215; the Bool true is recorded as 1.
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"SetIP(16820416,16777215,0)", "SCStartService(Spooler,1)",
                                                          "AddIPAddressSV(1,2,3)", "EnumZelvoTouchDevice(1)"}));

    // A refused text argument reaches the client as the method's failure.
    ByteArgument tooLong(std::string(300, 's'));
    SCODE scode = 0;
    EXPECT_EQ(dispatch::Invoke(object, 9, {Reference(tooLong.get()), Long(0)}, &result, &scode), DISP_E_EXCEPTION);
    EXPECT_EQ(scode, E_INVALIDARG);
    // The refused call is not forwarded, so the list still holds the same four calls.
    EXPECT_EQ(operations.calls.size(), 4u);
}

TEST_F(VexautlEnsvaTest, EmptyMethodsDoNothingAndWriteZeroOnlyWithoutTheToolHolder)
{
    ByteArgument text("ignored");
    for (bool tools : {true, false}) {
        operations.tools = tools;
        // OpenDevice and the three calls after it write 0 only when no tool holder exists; with a
        // tool holder the 77 stays.
        const LONG expected = tools ? kUnwritten : 0;
        LONG out = kUnwritten;
        EXPECT_EQ(object->OpenDevice(&out), S_FALSE);
        EXPECT_EQ(out, expected);
        out = kUnwritten;
        EXPECT_EQ(object->OpenNdisDevice(text.get(), &out), S_FALSE);
        EXPECT_EQ(out, expected);
        out = kUnwritten;
        EXPECT_EQ(object->GetOIDData(1, text.get(), 4, &out), S_FALSE);
        EXPECT_EQ(out, expected);
        out = kUnwritten;
        EXPECT_EQ(object->SetOIDData(1, text.get(), 4, &out), S_FALSE);
        EXPECT_EQ(out, expected);

        // The close and audio methods never write their out value, with or without a tool holder,
        // so one sentinel check after all seven covers them.
        out = kUnwritten;
        EXPECT_EQ(object->CloseDevice(&out), S_FALSE);
        EXPECT_EQ(object->CloseAudio(&out), S_FALSE);
        EXPECT_EQ(object->OpenAudio(text.get(), &out), S_FALSE);
        EXPECT_EQ(object->GetBlockSize(&out), S_FALSE);
        EXPECT_EQ(object->ReadBlock(text.get(), 4, &out), S_FALSE);
        EXPECT_EQ(object->EnableAudio(&out), S_FALSE);
        EXPECT_EQ(object->DisableAudio(&out), S_FALSE);
        EXPECT_EQ(out, kUnwritten);
    }
    // None of these methods forwards anything to the operations.
    EXPECT_TRUE(operations.calls.empty());
}

TEST_F(VexautlEnsvaTest, ToolHolderMethodsAnswerZeroAndSFalseWithoutIt)
{
    ByteArgument text("{4D36E972-E325-11CE-BFC1-08002BE10318}");
    using Call = HRESULT (*)(IVEXAUTL_ENSVA*, VARIANT*, LONG*);
    const Call calls[] = {
        [](IVEXAUTL_ENSVA* o, VARIANT*, LONG* out) { return o->SetIP(1, 2, 0, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT*, LONG* out) { return o->RefreshTcpip(out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->GetPnPIDFromGUID(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->SCStartService(t, 0, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->SCStopService(t, 1, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->SCIsServiceActiveWIN32(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->SCIsServiceActiveDRIVER(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->DeviceEnableDisable(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->DeviceEnable(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->DeviceDisable(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->InitializeNIC(t, out); },
        [](IVEXAUTL_ENSVA* o, VARIANT* t, LONG* out) { return o->UnInitializeNIC(t, out); },
    };
    // Without a tool holder, each method returns S_FALSE and writes 0 without forwarding. With
    // one, each forwards once and passes answer through as S_OK and out.
    operations.tools = false;
    for (Call call : calls) {
        LONG out = kUnwritten;
        EXPECT_EQ(call(object, text.get(), &out), S_FALSE);
        EXPECT_EQ(out, 0);
    }
    EXPECT_TRUE(operations.calls.empty());

    operations.tools = true;
    operations.answer = 1;
    for (Call call : calls) {
        LONG out = kUnwritten;
        EXPECT_EQ(call(object, text.get(), &out), S_OK);
        EXPECT_EQ(out, 1);
    }
    EXPECT_EQ(operations.calls.size(), std::size(calls));
}

TEST_F(VexautlEnsvaTest, TextArgumentsAreTakenByTheirKind)
{
    ByteArgument longDevice(std::string(1024, 'd') + std::string(976, 'x'));
    LONG out = kUnwritten;
    EXPECT_EQ(object->DeviceEnable(longDevice.get(), &out), S_OK);
    // DeviceEnable takes long text, so 2000 bytes are cut to the first 1024 instead of being
    // refused.
    EXPECT_EQ(operations.calls.back(), "DeviceEnable(" + std::string(1024, 'd') + ")");

    ByteArgument longName(std::string(300, 's'));
    VARIANT bstr;
    VariantInit(&bstr);
    V_VT(&bstr) = VT_BSTR;
    V_BSTR(&bstr) = SysAllocString(L"Spooler");
    const size_t before = operations.calls.size();
    // A 300-byte name, a BSTR and a null pointer are each refused by both methods with
    // E_INVALIDARG and an out value of 0, and nothing is forwarded.
    for (VARIANT* refused : {longName.get(), &bstr, static_cast<VARIANT*>(nullptr)}) {
        out = kUnwritten;
        EXPECT_EQ(object->SCStartService(refused, 0, &out), E_INVALIDARG);
        EXPECT_EQ(out, 0);
        out = kUnwritten;
        EXPECT_EQ(object->InitializeNIC(refused, &out), E_INVALIDARG);
        EXPECT_EQ(out, 0);
    }
    EXPECT_EQ(operations.calls.size(), before);
    VariantClear(&bstr);
}

TEST_F(VexautlEnsvaTest, FirewallMethodsReturnTheOperationsResult)
{
    ByteArgument path = ByteArgument::Wide(L"C:\\Apps\\viewer.exe");
    ByteArgument name = ByteArgument::Wide(L"Viewer");
    ByteArgument tooLong = ByteArgument::Wide(std::wstring(128, L'p'));

    LONG out = kUnwritten;
    operations.firewallResult = S_OK;
    // The firewall operation's HRESULT becomes the method's own: S_OK writes 1, while S_FALSE and
    // E_ACCESSDENIED pass through with 0.
    EXPECT_EQ(object->FWApp(path.get(), name.get(), 1, &out), S_OK);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(operations.calls.back(), "FWApp(C:\\Apps\\viewer.exe,Viewer,1)");

    for (HRESULT failure : {S_FALSE, E_ACCESSDENIED}) {
        operations.firewallResult = failure;
        out = kUnwritten;
        EXPECT_EQ(object->FWOn(1, &out), failure);
        EXPECT_EQ(out, 0);
        out = kUnwritten;
        EXPECT_EQ(object->FWExceptionsNotAllow(0, &out), failure);
        EXPECT_EQ(out, 0);
    }

    // 128 wide units is one past the limit, so FWAppEnable and FWApp refuse before forwarding,
    // whichever argument is too long.
    const size_t before = operations.calls.size();
    out = kUnwritten;
    EXPECT_EQ(object->FWAppEnable(tooLong.get(), 1, &out), E_INVALIDARG);
    EXPECT_EQ(out, 0);
    out = kUnwritten;
    EXPECT_EQ(object->FWApp(path.get(), tooLong.get(), 1, &out), E_INVALIDARG);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(operations.calls.size(), before);
}

TEST_F(VexautlEnsvaTest, LaunchHandsOverTakenTextsAndNeverWritesItsOutValue)
{
    ByteArgument folder("C:\\Apps\\Projection\\\\");
    ByteArgument parameters("/start");
    LONG out = kUnwritten;
    operations.answer = 1;
    // Texts are handed over as taken, the trailing double backslash included; answer 1 gives S_OK
    // and answer 0 gives S_FALSE.
    EXPECT_EQ(object->LaunchNetworkProjectionInteractive(folder.get(), parameters.get(), &out), S_OK);
    EXPECT_EQ(operations.calls.back(), "Launch(C:\\Apps\\Projection\\\\,/start)");
    operations.answer = 0;
    EXPECT_EQ(object->LaunchNetworkProjectionInteractive(folder.get(), parameters.get(), &out), S_FALSE);
    EXPECT_EQ(out, kUnwritten);

    VARIANT bstr;
    VariantInit(&bstr);
    V_VT(&bstr) = VT_BSTR;
    V_BSTR(&bstr) = SysAllocString(L"C:\\");
    // A BSTR folder is not taken, and the last recorded launch shows both texts as null; with a
    // null out pointer the last record also shows null texts.
    object->LaunchNetworkProjectionInteractive(&bstr, parameters.get(), &out);
    EXPECT_EQ(operations.calls.back(), "Launch(null,null)");
    object->LaunchNetworkProjectionInteractive(folder.get(), parameters.get(), nullptr);
    EXPECT_EQ(operations.calls.back(), "Launch(null,null)");
    EXPECT_EQ(out, kUnwritten);
    VariantClear(&bstr);
}

TEST_F(VexautlEnsvaTest, DisplayAdapterAndTouchAnswers)
{
    LONG found = kUnwritten;
    LONG changed = kUnwritten;
    // VARIANT_TRUE is forwarded as 1.
    EXPECT_EQ(object->EnableIndirectDisplayAdapter(VARIANT_TRUE, &found, &changed), S_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(changed, -1);
    EXPECT_EQ(operations.calls.back(), "EnableIndirectDisplayAdapter(1)");

    // Touch, display adapter and IP Helper methods need no tool holder.
    operations.tools = false;
    // Answer 3 goes straight into both out values even though tools is false.
    operations.answer = 3;
    LONG count = kUnwritten;
    EXPECT_EQ(object->EnumZelvoTouchDevice(VARIANT_FALSE, &count), S_OK);
    EXPECT_EQ(count, 3);
    LONG error = kUnwritten;
    EXPECT_EQ(object->DeleteIPAddressSV(5, &error), S_OK);
    EXPECT_EQ(error, 3);
}

TEST_F(VexautlEnsvaTest, ObjectsAndFactoryLocksHoldTheServer)
{
    // The fixture's object holds one lock. Each further object adds one and its release removes
    // it, and LockServer adds or removes one in the same way.
    EXPECT_EQ(lock.count, 1);
    IDispatch* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(lock.count, 2);
    second->Release();
    EXPECT_EQ(lock.count, 1);
    factory->LockServer(TRUE);
    EXPECT_EQ(lock.count, 2);
    factory->LockServer(FALSE);
    object->Release();
    object = nullptr;
    EXPECT_EQ(lock.count, 0);

    IUnknown* other = nullptr;
    // A failed CreateInstance leaves the out pointer null and no lock behind.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(lock.count, 0);
}

// The references a COM object reports holding: its count after one more reference is let go.
ULONG referencesOf(IUnknown* object)
{
    // Release returns the count after the extra reference is dropped, which equals the count held
    // before AddRef.
    object->AddRef();
    return object->Release();
}

TEST_F(VexautlEnsvaTest, AClientHoldingTheFactoryKeepsItPastTheServersRelease)
{
    // The type information's reference count serves as a probe for whether the factory is alive,
    // because the factory holds one reference to it.
    const ULONG withFactory = referencesOf(typeInfo);
    IClassFactory* held = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&held)), S_OK);
    // The server stops and lets go of its reference; the client still holds its own.
    EXPECT_EQ(factory->Release(), 1u);
    factory = nullptr;
    EXPECT_EQ(referencesOf(typeInfo), withFactory) << "the class object is still alive";
    IDispatch* late = nullptr;
    ASSERT_EQ(held->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&late)), S_OK);
    late->Release();

    // The client's release is the last one, so the factory is deleted and drops its
    // type-information reference.
    EXPECT_EQ(held->Release(), 0u);
    EXPECT_EQ(referencesOf(typeInfo), withFactory - 1) << "the last release deleted the class object";
}

// An outer object that counts the references its aggregated inner object passes to it.
class Outer : public IUnknown {
public:
    // refs starts at 1 for the stack object itself; Release only counts down and never deletes.
    LONG refs = 1;
    IUnknown* inner = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        // Every interface except IUnknown is delegated to the inner object's own unknown.
        return inner->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST_F(VexautlEnsvaTest, CanBeAggregated)
{
    Outer outer;
    IDispatch* refused = nullptr;
    // Creation with an outer object must ask for IID_IUnknown; asking for IDispatch is refused.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    // The inner object adds its own lock to the one held by the fixture's object.
    EXPECT_EQ(lock.count, 2);

    IVEXAUTL_ENSVA* through = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IVEXAUTL_ENSVA, reinterpret_cast<void**>(&through)), S_OK);
    // Handing out IVEXAUTL_ENSVA through the inner object adds a reference to the outer object,
    // not to the inner one.
    EXPECT_EQ(outer.refs, 2);
    IUnknown* identity = nullptr;
    ASSERT_EQ(through->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asking an inner interface for IUnknown returns the outer object, so the aggregate keeps a
    // single COM identity.
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    through->Release();
    EXPECT_EQ(outer.refs, 1);
    // Releasing the inner object's own unknown gives back its lock.
    outer.inner->Release();
    EXPECT_EQ(lock.count, 1);
}

} // namespace

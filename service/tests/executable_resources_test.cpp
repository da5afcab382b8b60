/*
 * Loads the test binary's own resources and checks the service-name string, the embedded type
 * library and the manifest. It also checks the dual interface's shape and the version block. The
 * type library is read from the module file with REGKIND_NONE, so nothing is registered during the
 * inspection.
 */
#include "resource_ids.h"
#include "version_resource.h"
#include "zva_vexautl_ensv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test binary carries the executable's resource script.
TEST(ExecutableResources, NameTypeLibraryManifestAndVersion)
{
    HMODULE self = GetModuleHandleW(nullptr);
    wchar_t name[64] = {};
    // LoadStringW answers the number of characters copied, zero when the string is missing, so the
    // assertion stops the test before the name comparison.
    ASSERT_GT(LoadStringW(self, IDS_SERVICENAME, name, 64), 0);
    EXPECT_STREQ(name, L"ZVA_VEXAUTL_ENSV");

    EXPECT_NE(FindResourceW(self, MAKEINTRESOURCEW(1), L"TYPELIB"), nullptr);
    const std::string text = versionresource::manifestOf(self);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find("<dpiAware"), std::string::npos);
    EXPECT_EQ(text.find("supportedOS"), std::string::npos);

    wchar_t path[MAX_PATH];
    GetModuleFileNameW(self, path, MAX_PATH);
    ITypeLib* library = nullptr;
    ASSERT_EQ(LoadTypeLibEx(path, REGKIND_NONE, &library), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_ZVA_VEXAUTL_ENSVLib));
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    // SYS_WIN64 ties the check to a 64-bit type library, matching the pointer size used in the
    // table-size check below.
    EXPECT_EQ(attributes->syskind, SYS_WIN64);
    library->ReleaseTLibAttr(attributes);

    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_VEXAUTL_ENSVA, &coclass), S_OK);
    TYPEATTR* type = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&type), S_OK);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FCANCREATE);
    coclass->ReleaseTypeAttr(type);
    coclass->Release();

    // The dual interface's table part.
    ITypeInfo* dispatchPart = nullptr;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_IVEXAUTL_ENSVA, &dispatchPart), S_OK);
    HREFTYPE tablePart = 0;
    // Index -1 on the dispinterface half of a dual interface yields the vtable interface, whose
    // attributes are checked next.
    ASSERT_EQ(dispatchPart->GetRefTypeOfImplType(-1, &tablePart), S_OK);
    ITypeInfo* dual = nullptr;
    ASSERT_EQ(dispatchPart->GetRefTypeInfo(tablePart, &dual), S_OK);
    dispatchPart->Release();
    ASSERT_EQ(dual->GetTypeAttr(&type), S_OK);
    EXPECT_EQ(type->typekind, TKIND_INTERFACE);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    // 32 methods after the seven of IDispatch.
    EXPECT_EQ(type->cFuncs, 32);
    // On a 64-bit build this is 39 slots of 8 bytes, 312 in all; adding or removing a method
    // changes both this and the count above.
    EXPECT_EQ(type->cbSizeVft, (7 + 32) * sizeof(void*));
    dual->ReleaseTypeAttr(type);
    dual->Release();
    library->Release();

    auto version = versionresource::versionBlock(path);
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(versionresource::versionString(version, L"040904e4", L"CompanyName"), L"Marun Zelvo Corporation");
}

} // namespace

/*
 * Checks the COM registration helpers against a scratch registry root by comparing its whole
 * contents with expected sets. In these sets a bare path is a key, "path|name=data" is a value,
 * and "@" stands for the default value. AppID and class registration each add only their own
 * entries. Registering the class replaces whatever the class key held. Unregistering removes both
 * trees, leaves unrelated siblings and the AppID and CLSID parents, and still succeeds when
 * repeated.
 */
#include "com_registration.h"
#include "scratch_registry.h"

#include <gtest/gtest.h>

namespace {

const std::set<std::wstring> kAppIdEntries = {
    L"AppID",
    L"AppID\\{096DABB6-E338-410D-A881-BE69A56F73B2}",
    L"AppID\\{096DABB6-E338-410D-A881-BE69A56F73B2}|@=ZVA_VEXAUTL_ENSV",
    L"AppID\\ZVA_VEXAUTL_ENSV.EXE",
    L"AppID\\ZVA_VEXAUTL_ENSV.EXE|AppID={096DABB6-E338-410D-A881-BE69A56F73B2}",
};

const std::wstring kClassKey = L"CLSID\\{E07C29A7-3536-4A8B-B44A-39DAF8BA569D}";

const std::set<std::wstring> kClassEntries = {
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1|@=VEXAUTL_ENSVA Class",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1\\CLSID",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1\\CLSID|@={E07C29A7-3536-4A8B-B44A-39DAF8BA569D}",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA|@=VEXAUTL_ENSVA Class",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA\\CLSID",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA\\CLSID|@={E07C29A7-3536-4A8B-B44A-39DAF8BA569D}",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA\\CurVer",
    L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA\\CurVer|@=ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1",
    L"CLSID",
    kClassKey,
    kClassKey + L"|@=VEXAUTL_ENSVA Class",
    kClassKey + L"|AppID={096DABB6-E338-410D-A881-BE69A56F73B2}",
    kClassKey + L"\\ProgID",
    kClassKey + L"\\ProgID|@=ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1",
    kClassKey + L"\\VersionIndependentProgID",
    kClassKey + L"\\VersionIndependentProgID|@=ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA",
    kClassKey + L"\\Programmable",
    kClassKey + L"\\LocalServer32",
    kClassKey + L"\\LocalServer32|@=\"C:\\Program Files\\Zelvo\\ZVA_VEXAUTL_ENSV.exe\"",
    kClassKey + L"\\TypeLib",
    kClassKey + L"\\TypeLib|@={24E83152-85D0-44E5-B19A-B36D3893C060}",
};

// Takes `a` by value, so the caller's set is left alone and the merged copy is returned.
std::set<std::wstring> Union(std::set<std::wstring> a, const std::set<std::wstring>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST(ComRegistration, WritesExactlyTheServersEntries)
{
    ScratchRegistry classes(L"Classes");
    ASSERT_EQ(RegisterAppId(classes.root()), ERROR_SUCCESS);
    // After RegisterAppId alone only the AppID tree exists, so the class entries checked next come
    // solely from RegisterComClass.
    EXPECT_EQ(classes.contents(), kAppIdEntries);
    ASSERT_EQ(RegisterComClass(classes.root(), L"C:\\Program Files\\Zelvo\\ZVA_VEXAUTL_ENSV.exe"), ERROR_SUCCESS);
    EXPECT_EQ(classes.contents(), Union(kAppIdEntries, kClassEntries));
}

TEST(ComRegistration, TheClassKeyIsWrittenAnew)
{
    ScratchRegistry classes(L"Classes");
    // A stray InprocServer32 key and a stray value under Programmable both vanish afterwards,
    // which shows the class key is rebuilt rather than merged.
    classes.createKey(kClassKey + L"\\InprocServer32");
    classes.setDword(kClassKey + L"\\Programmable", L"Stale", 1);
    ASSERT_EQ(RegisterComClass(classes.root(), L"C:\\Program Files\\Zelvo\\ZVA_VEXAUTL_ENSV.exe"), ERROR_SUCCESS);
    EXPECT_EQ(classes.contents(), kClassEntries);
}

TEST(ComRegistration, UnregistrationRemovesEverythingButTheParentKeys)
{
    ScratchRegistry classes(L"Classes");
    classes.createKey(L"AppID\\{00000000-1111-2222-3333-444444444444}");
    classes.createKey(L"CLSID\\{00000000-1111-2222-3333-444444444444}");
    RegisterAppId(classes.root());
    RegisterComClass(classes.root(), L"C:\\ZVA_VEXAUTL_ENSV.exe");
    // Values that registration as a service adds go with the AppID key.
    RegSetKeyValueW(classes.root(), L"AppID\\{096DABB6-E338-410D-A881-BE69A56F73B2}", L"LocalService", REG_SZ,
                    L"ZVA_VEXAUTL_ENSV", 34);

    // The value size 34 set above is 17 wide characters, the 16 of the name plus its terminator,
    // at two bytes each.
    EXPECT_EQ(UnregisterAppId(classes.root()), ERROR_SUCCESS);
    EXPECT_EQ(UnregisterComClass(classes.root()), ERROR_SUCCESS);
    // The foreign GUID keys made first survive, so unregistration deletes by name rather than
    // emptying AppID or CLSID.
    EXPECT_EQ(classes.contents(), (std::set<std::wstring>{L"AppID", L"AppID\\{00000000-1111-2222-3333-444444444444}",
                                                          L"CLSID", L"CLSID\\{00000000-1111-2222-3333-444444444444}"}));
    // Removing what is gone already is no failure.
    EXPECT_EQ(UnregisterAppId(classes.root()), ERROR_SUCCESS);
    EXPECT_EQ(UnregisterComClass(classes.root()), ERROR_SUCCESS);
}

} // namespace

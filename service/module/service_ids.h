/*
 * Holds the wide-string names and identifiers shared by installation, COM registration and the
 * service entry; the AppID, CLSID and LIBID texts are in the braced form the registry uses.
 */
#pragma once

// Names and identifiers under which the service and its COM class are registered.
inline constexpr wchar_t kServiceName[] = L"ZVA_VEXAUTL_ENSV";
// Passed by the installer as the service description.
inline constexpr wchar_t kServiceDescription[] = L"Zelvo Projection Service";
inline constexpr wchar_t kAppIdText[] = L"{096DABB6-E338-410D-A881-BE69A56F73B2}";
inline constexpr wchar_t kClsidText[] = L"{E07C29A7-3536-4A8B-B44A-39DAF8BA569D}";
inline constexpr wchar_t kLibIdText[] = L"{24E83152-85D0-44E5-B19A-B36D3893C060}";
inline constexpr wchar_t kProgId[] = L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1";
inline constexpr wchar_t kVersionIndependentProgId[] = L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA";
inline constexpr wchar_t kClassDescription[] = L"VEXAUTL_ENSVA Class";
inline constexpr wchar_t kProgramAppIdKey[] = L"ZVA_VEXAUTL_ENSV.EXE";
// Stored as the AppID's ServiceParameters; Main treats the same keyword as a request to register
// as a service.
inline constexpr wchar_t kServiceParameters[] = L"-Service";

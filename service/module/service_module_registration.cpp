/*
 * Registers and unregisters the COM server and the installed service, each inside a COM apartment.
 * Registration first removes any installed service and rewrites the AppID with or without
 * LocalService. It then optionally installs the service and registers the class under the
 * program's own path. If asked, it also registers the type library embedded in the program.
 * Unregistration removes the AppID, the service, the class and the type library, and always
 * returns 0.
 */
#include "service_module.h"

#include "com_registration.h"
#include "os_version.h"
#include "photo_gallery_score.h"
#include "service_ids.h"
#include "util.h"
#include "zva_vexautl_ensv.h"

#include <oleauto.h>

namespace {

bool ProgramPath(wchar_t (&path)[MAX_PATH])
{
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was truncated, so it is rejected just like 0, which
    // signals failure.
    return length > 0 && length < MAX_PATH;
}

HRESULT RegisterOwnTypeLibrary(const wchar_t* programPath)
{
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads without registering; RegisterTypeLib then registers the library under the
    // program's path with no help directory.
    HRESULT result = LoadTypeLibEx(programPath, REGKIND_NONE, &library);
    if (FAILED(result))
        return result;
    result = RegisterTypeLib(library, const_cast<wchar_t*>(programPath), nullptr);
    library->Release();
    return result;
}

LONG SetTextValue(HKEY key, const wchar_t* name, const wchar_t* value)
{
    // The byte count includes the terminating NUL, as REG_SZ expects.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

} // namespace

LONG CServiceModule::RegisterServer(BOOL registerTypeLib, BOOL asService)
{
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE counts as success here and is balanced by the CoUninitialize at the end.
    if (FAILED(initialized))
        return initialized;

    // An older service may point to another copy of the program.
    UninstallService();
    RegisterAppId(m_roots.classes);

    HKEY appIds = nullptr;
    LONG status = RegOpenKeyExW(m_roots.classes, L"AppID", 0, KEY_WRITE, &appIds);
    if (status != ERROR_SUCCESS)
        return status;
    HKEY appId = nullptr;
    status = RegOpenKeyExW(appIds, kAppIdText, 0, KEY_WRITE | KEY_READ, &appId);
    RegCloseKey(appIds);
    if (status != ERROR_SUCCESS)
        return status;
    // Deleted first so that a non-service registration leaves no LocalService, which Main reads to
    // choose local-server mode.
    RegDeleteValueW(appId, L"LocalService");
    if (asService) {
        SetTextValue(appId, L"LocalService", m_serviceName);
        SetTextValue(appId, L"ServiceParameters", kServiceParameters);
    }
    RegCloseKey(appId);
    if (asService)
        InstallService();

    wchar_t path[MAX_PATH];
    // A Win32 failure code from the path lookup or the class registration becomes an HRESULT; on
    // success the type library's HRESULT is the result.
    LONG result = ProgramPath(path) ? RegisterComClass(m_roots.classes, path) : static_cast<LONG>(GetLastError());
    if (result != ERROR_SUCCESS)
        result = HRESULT_FROM_WIN32(result);
    else if (registerTypeLib)
        result = RegisterOwnTypeLibrary(path);
    CoUninitialize();
    return result;
}

LONG CServiceModule::UnregisterServer()
{
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(initialized))
        return initialized;
    UnregisterAppId(m_roots.classes);
    UninstallService();
    UnregisterComClass(m_roots.classes);
    // Removes type library version 1.0, neutral locale, in its 64-bit registration.
    UnRegisterTypeLib(LIBID_ZVA_VEXAUTL_ENSVLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
    CoUninitialize();
    return 0;
}

BOOL CServiceModule::IsInstalled()
{
    return m_installer.IsInstalled();
}

BOOL CServiceModule::InstallService()
{
    wchar_t path[MAX_PATH];
    return ProgramPath(path) && m_installer.InstallService(path);
}

BOOL CServiceModule::UninstallService()
{
    return m_installer.UninstallService();
}

void CServiceModule::RemovePerUserValues()
{
    // Runs as the installer's after-removal step, once the deleted service is gone or the
    // 10-second wait has run out.
    RemovePhotoGalleryScore(m_roots.users, GetOsVersionCode());
}

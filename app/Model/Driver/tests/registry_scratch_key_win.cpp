/*
 * Implements ScratchRegistryKey on Windows. Each instance uses its own key below
 * Software\ZeltTest, deny shuts the user out with an empty DACL, and the destructor first restores
 * access to the denied keys and then deletes the tree under both roots.
 */
#include "Model/Driver/tests/registry_scratch_key.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace {

// Reinterprets the char16_t buffer as wchar_t, which is 16 bits on Windows; the pointer is valid
// only while the string lives and is unchanged.
const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// An empty DACL grants nothing; a null DACL grants everything.
bool setDacl(HKEY key, PACL dacl)
{
    SECURITY_DESCRIPTOR descriptor;
    return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE) &&
           RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

} // namespace

ScratchRegistryKey::ScratchRegistryKey()
{
    static std::atomic<int> counter{0};
    // The process id plus a process-wide atomic counter keeps names apart across concurrent test
    // processes and nested instances within one process.
    const std::string name = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    _path = u"Software\\ZeltTest\\" + std::u16string(name.begin(), name.end());
}

ScratchRegistryKey::~ScratchRegistryKey()
{
    // The owner may always rewrite the DACL, which lets the tree be deleted.
    for (const auto& denied : _denied) {
        HKEY key = nullptr;
        // Only WRITE_DAC is requested, which the owner can get even though the DACL grants
        // nothing.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(denied), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
            setDacl(key, nullptr);
            RegCloseKey(key);
        }
    }
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        // Return codes are ignored; RegDeleteKeyW removes the shared parent only once it has no
        // subkeys left.
        RegDeleteTreeW(root, wide(_path));
        RegDeleteKeyW(root, L"Software\\ZeltTest");
    }
}

void ScratchRegistryKey::deny(const std::u16string& keyPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(keyPath), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot create the key to deny");
    // An ACL header sized exactly for itself holds no entries, so the key grants no access to
    // anyone.
    ACL empty;
    const bool denied = InitializeAcl(&empty, sizeof empty, ACL_REVISION) && setDacl(key, &empty);
    RegCloseKey(key);
    if (!denied)
        throw std::runtime_error("cannot deny the key");
    // Recorded only after the denial succeeded, for the destructor to undo.
    _denied.push_back(keyPath);
}

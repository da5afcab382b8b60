/*
 * Implements NativeRegistryKey on Windows by passing each call straight to the Win32 registry
 * functions and returning their result codes unchanged. Impl holds the one HKEY that open or
 * create fills in, and the destructor closes it only if one was obtained.
 */
#include "Model/Driver/registry_io_native.h"

#include <windows.h>

namespace {

// The predefined root keys are sign-extended 32-bit values on 64-bit Windows.
HKEY rootHandle(RegistryRootKey root)
{
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

const wchar_t* wide(const std::u16string& text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    // wchar_t and char16_t are both UTF-16 units here, so the string's null-terminated buffer is
    // passed without conversion.
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

} // namespace

struct NativeRegistryKey::Impl {
    HKEY key = nullptr;
};

NativeRegistryKey::NativeRegistryKey() : _impl(std::make_unique<Impl>()) {}

NativeRegistryKey::~NativeRegistryKey()
{
    if (_impl->key)
        RegCloseKey(_impl->key);
}

long NativeRegistryKey::open(RegistryRootKey root, const std::u16string& keyPath, std::uint32_t access)
{
    return RegOpenKeyExW(rootHandle(root), wide(keyPath), 0, access, &_impl->key);
}

long NativeRegistryKey::create(RegistryRootKey root, const std::u16string& keyPath, std::uint32_t access)
{
    // REG_OPTION_NON_VOLATILE keeps a created key across restarts; the final out-parameter, which
    // would tell whether the key was new, is not requested.
    return RegCreateKeyExW(rootHandle(root), wide(keyPath), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                           &_impl->key, nullptr);
}

long NativeRegistryKey::queryValue(const std::u16string& name, std::uint32_t& type, std::uint8_t* data,
                                   std::uint32_t& size) const
{
    DWORD nativeType = 0;
    // size goes in as the buffer's capacity and comes back as the value's byte count; type and
    // size are copied back whatever the result.
    DWORD nativeSize = size;
    const LONG result = RegQueryValueExW(_impl->key, wide(name), nullptr, &nativeType, data, &nativeSize);
    type = nativeType;
    size = nativeSize;
    return result;
}

long NativeRegistryKey::setValue(const std::u16string& name, std::uint32_t type, const std::uint8_t* data,
                                 std::uint32_t size)
{
    return RegSetValueExW(_impl->key, wide(name), 0, type, data, size);
}

long NativeRegistryKey::deleteValue(const std::u16string& name)
{
    return RegDeleteValueW(_impl->key, wide(name));
}

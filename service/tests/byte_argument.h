/*
 * Test helper that builds a VT_ARRAY|VT_UI1 VARIANT holding a copy of the given bytes and frees it
 * on destruction. It can also hand out a by-reference VARIANT that points at the same array.
 */
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <string>

// A VARIANT that owns a byte array with the given bytes.
class ByteArgument {
public:
    explicit ByteArgument(const std::string& bytes)
    {
        VariantInit(&m_variant);
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(array);
        V_VT(&m_variant) = VT_ARRAY | VT_UI1;
        V_ARRAY(&m_variant) = array;
    }
    static ByteArgument Wide(const std::wstring& text)
    {
        // Copies the UTF-16 units as raw bytes, two per wchar_t on Windows, so L"ab" becomes a
        // four-byte array.
        return ByteArgument(std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    }
    ~ByteArgument() { VariantClear(&m_variant); }
    // Leaves the source VT_EMPTY, so its VariantClear frees nothing and the array keeps a single
    // owner.
    ByteArgument(ByteArgument&& other) noexcept : m_variant(other.m_variant) { VariantInit(&other.m_variant); }

    VARIANT* get() { return &m_variant; }
    // The same array passed by reference.
    VARIANT byReference()
    {
        VARIANT reference;
        VariantInit(&reference);
        V_VT(&reference) = VT_ARRAY | VT_UI1 | VT_BYREF;
        // Points into m_variant, so the result must not be used after this object is gone.
        V_ARRAYREF(&reference) = &V_ARRAY(&m_variant);
        return reference;
    }

private:
    VARIANT m_variant;
};

#pragma once

#include <windows.h>
#include <oleauto.h>

#include <vector>

// Calls through IDispatch by DISPID, as an automation client does.
namespace dispatch {

// An empty VARIANT of the type, for the caller to fill in.
inline VARIANT OfType(VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = type;
    return v;
}

inline VARIANT Long(LONG value)
{
    VARIANT v = OfType(VT_I4);
    V_I4(&v) = value;
    return v;
}

inline VARIANT Bool(bool value)
{
    VARIANT v = OfType(VT_BOOL);
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

inline VARIANT Reference(VARIANT* target)
{
    VARIANT v = OfType(VT_VARIANT | VT_BYREF);
    V_VARIANTREF(&v) = target;
    return v;
}

inline VARIANT LongReference(LONG* target)
{
    VARIANT v = OfType(VT_I4 | VT_BYREF);
    V_I4REF(&v) = target;
    return v;
}

inline VARIANT ULongReference(ULONG* target)
{
    VARIANT v = OfType(VT_UI4 | VT_BYREF);
    V_UI4REF(&v) = target;
    return v;
}

// `args` in declaration order; `scode` receives the method's failure when the call raised one.
inline HRESULT Invoke(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result, SCODE* scode = nullptr)
{
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VariantInit(result);
    EXCEPINFO exception{};
    UINT argError = 0;
    const HRESULT hr =
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, &exception, &argError);
    if (scode != nullptr)
        *scode = exception.scode;
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

} // namespace dispatch

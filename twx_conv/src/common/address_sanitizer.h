#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TWX_CONV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWX_CONV_ADDRESS_SANITIZER 1
#endif
#endif

// True in the AddressSanitizer build, whose runtime needs more memory, calls and time of both
// the worker and its parent.
constexpr bool underAddressSanitizer()
{
#ifdef TWX_CONV_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}

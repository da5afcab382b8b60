/*
 * Any successful CoInitializeEx, S_FALSE included, is paired with CoUninitialize at destruction.
 */
#include "com_apartment.h"

#include <objbase.h>

ComApartment::ComApartment() : _initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment()
{
    if (_initialized)
        CoUninitialize();
}

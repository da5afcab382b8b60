#include "com_apartment.h"

#include <objbase.h>

ComApartment::ComApartment()
    : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    if (initialized_)
        CoUninitialize();
}

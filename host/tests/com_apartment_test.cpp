#include "com_apartment.h"

#include <objbase.h>

#include <gtest/gtest.h>

TEST(ComApartmentTest, MakesTheThreadASingleThreadedApartmentForItsLifetime)
{
    {
        ComApartment apartment;
        // A thread in an STA cannot switch to the multi-threaded model.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    }
    // Released again: the thread may now choose the other model.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_TRUE(SUCCEEDED(result));
    if (SUCCEEDED(result))
        CoUninitialize();
}

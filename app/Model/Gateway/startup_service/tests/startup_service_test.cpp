// The Run value through the registry driver: the Win32 registry under Wine, the file
// stand-in elsewhere.
#include "Model/Driver/registry_io.h"
#include "Model/Driver/registry_io_native.h"
#include "Model/Driver/tests/registry_scratch_key.h"
#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/startup_service/startup_service_factory.h"
#include "Model/Gateway/startup_service/startup_service_win.h"

#include <gtest/gtest.h>

TEST(StartupServicetWin, WritesTheQuotedPathAndDeletesIt)
{
    // A throwaway registry key, so the test never touches the real Run key.
    ScratchRegistryKey scratch;
    // The Run key need not exist yet.
    const std::u16string runKey = scratch.below(u"Run");
    // One path without spaces and one with them; both must be stored wrapped in quotes.
    for (const std::u16string path :
         {u"C:\\Apps\\ZelvoTavlo.exe", u"C:\\Program Files\\Zelvo Tavlo\\Zelvo Tavlo.exe"}) {
        StartupServicetWin service(std::make_unique<RegistryIO>(Logger("test")), path, runKey);
        service.registerStartup();
        // The raw value is read back to check that its type is REG_SZ and its bytes are the quoted
        // path.
        const auto raw = scratch.raw(runKey, u"ZelvoTavlo");
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(raw->type, registry_native::kRegSz);
        EXPECT_EQ(raw->data, regSzBytes(u"\"" + path + u"\""));

        service.unregisterStartup();
        EXPECT_FALSE(scratch.raw(runKey, u"ZelvoTavlo").has_value());
        // A second delete finds no value and must raise, carrying the driver's message with its
        // error code.
        try {
            service.unregisterStartup();
            ADD_FAILURE() << "a missing value must fail";
        } catch (const GeneralException& e) {
            EXPECT_STREQ(e.what(), "Delete registry key failed. Error code: 2");
        }
    }
}

TEST(StartupServicetWin, ExecutablePathIsThisProgram)
{
    const std::u16string path = currentExecutablePath();
    ASSERT_FALSE(path.empty());
    // The path must name the test binary itself, whatever folder it runs from.
    EXPECT_NE(path.find(u"app_portable_tests"), std::u16string::npos);
}

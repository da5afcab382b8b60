#include "Model/Driver/vexa_utils_driver.h"

#include <gtest/gtest.h>

namespace {

// A library that loads but is no engine: the math library every Linux system has.
const QString kOtherLibrary = QStringLiteral("libm.so.6");

TEST(VexaUtilsDriverTest, ExportsAreLookedUpOnlyWhenCalled)
{
    VexaUtilsDriver driver(kOtherLibrary);
    try {
        driver.isNeedFirewallSetting();
        FAIL() << "an export that is not there was called";
    } catch (const VexaUtilsDriverError& e) {
        EXPECT_EQ(e.kind(), VexaUtilsDriverError::Kind::exportNotFound);
        EXPECT_EQ(std::string(e.what()), "Export not found: VexaUtils_IsNeedFirewallSetting");
    }
    std::int32_t status = 0;
    EXPECT_THROW(driver.getWLANPowerStatus(status), VexaUtilsDriverError);
    EXPECT_EQ(driver.deletePjInfo(nullptr), -1) << "a null record never reaches the engine";
}

} // namespace

/*
 * Tests CRQD2Tools::SetDeviceState and RestartDevice over a fake device installer and a fake
 * registry. Each fake adapter carries a driver key, and the registry holds its NetCfgInstanceID
 * under the class root plus that key. The tools find adapters by that id, ignoring case, and the
 * test checks the enable and disable actions the installer records. Bindings and the service
 * manager are stubbed out, and Connect always answers null.
 */
#include "network/rqd2_tools.h"

#include "fake_device_installer.h"
#include "fake_registry.h"

#include <gtest/gtest.h>
#include <setupapi.h>

namespace {

class NoBindings : public TcpipBindings {
public:
    void ForEachPath(const Visitor&) override {}
};

class NoServices : public ServiceManager {
public:
    std::unique_ptr<ScmConnection> Connect() override { return nullptr; }
};

const std::string kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

class Rqd2ToolsTest : public testing::Test {
protected:
    // Writes the driver property and the id under the same class root plus driver key that the
    // tools read. The two values must stay consistent, or the adapter is not matched.
    void AddAdapter(const std::string& name, const std::string& driverKey, const std::string& id)
    {
        FakeDevice device;
        device.name = name;
        device.properties[SPDRP_DRIVER] = TextProperty(driverKey);
        devices.devices.push_back(device);
        registry.SetString(kClassRoot + driverKey, "NetCfgInstanceID", id);
    }

    FakeRegistry registry;
    NoBindings bindings;
    NoServices services;
    FakeDeviceInstaller devices;
    // Facilities bundles the four fakes. They are declared first, so they exist before tools is
    // built.
    CRQD2Tools tools{CRQD2Tools::Facilities{registry, bindings, services, devices}};
};

TEST_F(Rqd2ToolsTest, EnablingChangesEveryAdapterWithTheIdInBothScopes)
{
    AddAdapter("wifi", "{4d36e972-e325-11ce-bfc1-08002be10318}\\0001", "{AAAA}");
    AddAdapter("lan", "{4d36e972-e325-11ce-bfc1-08002be10318}\\0002", "{BBBB}");
    // "{aaaa}" differs from "{AAAA}" in case only and is changed too. The "lan" adapter with
    // another id is left alone.
    AddAdapter("twin", "{4d36e972-e325-11ce-bfc1-08002be10318}\\0003", "{aaaa}");

    EXPECT_EQ(tools.SetDeviceState(true, "{AAAA}"), 1);
    EXPECT_EQ(devices.lastClassName, "Net");
    // Enabling acts in both the global scope and the current configuration's scope, one adapter
    // after another in list order.
    EXPECT_EQ(devices.actions, (std::vector<std::string>{"wifi enable global0", "wifi enable config0",
                                                         "twin enable global0", "twin enable config0"}));
}

TEST_F(Rqd2ToolsTest, DisablingUsesTheCurrentProfileOnly)
{
    AddAdapter("wifi", "{4d36e972-e325-11ce-bfc1-08002be10318}\\0001", "{AAAA}");
    EXPECT_EQ(tools.SetDeviceState(false, "{AAAA}"), 1);
    EXPECT_EQ(devices.actions, (std::vector<std::string>{"wifi disable config0"}));
}

TEST_F(Rqd2ToolsTest, UnreadableDevicesAreSkippedAndAnUnknownIdStillAnswersOne)
{
    AddAdapter("wifi", "{4d36e972-e325-11ce-bfc1-08002be10318}\\0001", "{AAAA}");
    FakeDevice noDriver;
    noDriver.name = "bare";
    // Two unreadable devices are put ahead of the match: one has no driver property, and one has a
    // driver key with no class key. Both are passed over, and the walk still reaches "wifi".
    devices.devices.insert(devices.devices.begin(), noDriver);
    FakeDevice noClassKey;
    noClassKey.name = "orphan";
    noClassKey.properties[SPDRP_DRIVER] = TextProperty("{4d36e972-e325-11ce-bfc1-08002be10318}\\0099");
    devices.devices.insert(devices.devices.begin(), noClassKey);

    EXPECT_EQ(tools.SetDeviceState(false, "{AAAA}"), 1);
    EXPECT_EQ(devices.actions, (std::vector<std::string>{"wifi disable config0"}));
    devices.actions.clear();
    // An id that no adapter has still answers 1, with no action.
    EXPECT_EQ(tools.SetDeviceState(false, "{CCCC}"), 1);
    EXPECT_TRUE(devices.actions.empty());
}

TEST_F(Rqd2ToolsTest, NoDeviceListAnswersZero)
{
    // With failSet the device list cannot be obtained, and both methods answer 0.
    devices.failSet = true;
    EXPECT_EQ(tools.SetDeviceState(true, "{AAAA}"), 0);
    EXPECT_EQ(tools.RestartDevice("{AAAA}"), 0);
}

TEST_F(Rqd2ToolsTest, RestartDisablesThenEnablesEvenWhenDisablingIsRefused)
{
    AddAdapter("wifi", "{4d36e972-e325-11ce-bfc1-08002be10318}\\0001", "{AAAA}");
    EXPECT_EQ(tools.RestartDevice("{AAAA}"), 1);
    // A restart is a current-profile disable followed by an enable in both scopes.
    EXPECT_EQ(devices.actions,
              (std::vector<std::string>{"wifi disable config0", "wifi enable global0", "wifi enable config0"}));

    devices.actions.clear();
    devices.devices[0].refuseParameters = true;
    // Even when the device refuses the change, the restart still answers 1.
    EXPECT_EQ(tools.RestartDevice("{AAAA}"), 1);
}

} // namespace

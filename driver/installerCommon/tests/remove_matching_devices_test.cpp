/*
 * Tests RemoveMatchingDevices on six sample devices. The arguments after -uninstall are an
 * optional "=Class" followed by id patterns, and a device that matches any pattern is removed. The
 * answer is 0 or -1, and a restart request is reported through the out flag. The in-memory set
 * records the list kind, its class, the removed ids in order and the id reads, so each case shows
 * both what was removed and how the devices were found.
 */
#include "remove_matching_devices.h"

#include "fake_device_setup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Ids = std::vector<std::wstring>;
using ListKind = FakeDeviceSetup::ListKind;

const GUID kNet = TestGuid(1);
const GUID kUsb = TestGuid(2);
const GUID kTest = TestGuid(3);

FakeDevice Device(const wchar_t* instanceId, GUID classGuid, std::optional<Ids> hardwareIds,
                  std::optional<Ids> compatibleIds = std::nullopt, bool present = true)
{
    FakeDevice device;
    device.instanceId = instanceId;
    device.classGuid = classGuid;
    device.hardwareIds = std::move(hardwareIds);
    device.compatibleIds = std::move(compatibleIds);
    device.present = present;
    return device;
}

// Index 0 has hardware and compatible ids, index 2 has two of each, index 3 has no hardware ids,
// index 4 isn't present, and index 5 has a hardware id containing a literal "*".
FakeDeviceSetup SampleDevices()
{
    FakeDeviceSetup setup;
    setup.classes = {{L"Net", kNet}, {L"USB", kUsb}, {L"ZtTest", kTest}};
    setup.devices = {
        Device(L"ROOT\\NET\\0000", kNet, Ids{L"ZT\\NET_A", L"ZT\\NET_COMMON"}, Ids{L"ZT\\COMPAT_NET"}),
        Device(L"PCI\\VEN_1&DEV_2\\3&11", kNet, Ids{L"PCI\\VEN_1&DEV_2"}),
        Device(L"USB\\VID_1&PID_2\\5&22", kUsb, Ids{L"USB\\VID_1&PID_2&REV_1", L"USB\\VID_1&PID_2"},
               Ids{L"USB\\Class_03&SubClass_01", L"USB\\Class_03"}),
        Device(L"ROOT\\ZTTEST\\0000", kTest, std::nullopt),
        Device(L"ROOT\\ZTTEST\\0001", kTest, Ids{L"ZT\\TEST"}, std::nullopt, false),
        Device(L"ROOT\\ZTTEST\\0002", kTest, Ids{L"ZT\\ODD*ID"}),
    };
    return setup;
}

int Remove(FakeDeviceSetup& setup, const Ids& tail, bool& restart)
{
    Ids args{L"prog", L"-uninstall"};
    args.insert(args.end(), tail.begin(), tail.end());
    return RemoveMatchingDevices(args, setup, restart);
}

class RemoveMatchingDevicesTest : public testing::Test {
protected:
    int run(const Ids& tail) { return Remove(setup, tail, restart); }

    FakeDeviceSetup setup = SampleDevices();
    bool restart = false;
};

// Notes from the cases: "*" skips the device that isn't present. An unknown class opens no list.
// Exact instance ids use an empty list filled by open, which reaches the absent device, and a
// class mismatch there removes nothing.
TEST(RemoveMatchingDevicesCasesTest, RemovesWhatClassAndPatternsSelect)
{
    const struct {
        Ids args;
        Ids removed;
        ListKind list;
    } cases[] = {
        // Every present device of a class, or of every class.
        {{L"=Net"}, {L"ROOT\\NET\\0000", L"PCI\\VEN_1&DEV_2\\3&11"}, ListKind::Present},
        {{L"=Net", L"*"}, {L"ROOT\\NET\\0000", L"PCI\\VEN_1&DEV_2\\3&11"}, ListKind::Present},
        {{L"=Net", L"*", L"NOTHING\\HERE"}, {L"ROOT\\NET\\0000", L"PCI\\VEN_1&DEV_2\\3&11"}, ListKind::Present},
        {{L"*"},
         {L"ROOT\\NET\\0000", L"PCI\\VEN_1&DEV_2\\3&11", L"USB\\VID_1&PID_2\\5&22", L"ROOT\\ZTTEST\\0000",
          L"ROOT\\ZTTEST\\0002"},
         ListKind::Present},
        // A class that names no class removes nothing, whatever follows.
        {{L"=NoSuchClass", L"*"}, {}, ListKind::None},
        {{L"=NoSuchClass", L"ZT\\*"}, {}, ListKind::None},
        // A lone "=" is a pattern.
        {{L"="}, {}, ListKind::Present},
        // Hardware ids, a later one too; compatible ids; a device without compatible ids.
        {{L"zt\\net_*"}, {L"ROOT\\NET\\0000"}, ListKind::Present},
        {{L"*PID_2"}, {L"USB\\VID_1&PID_2\\5&22"}, ListKind::Present},
        {{L"usb\\class_03"}, {L"USB\\VID_1&PID_2\\5&22"}, ListKind::Present},
        {{L"ZT\\COMPAT_*"}, {L"ROOT\\NET\\0000"}, ListKind::Present},
        {{L"PCI\\VEN_1*"}, {L"PCI\\VEN_1&DEV_2\\3&11"}, ListKind::Present},
        // The class narrows the patterns.
        {{L"=Net", L"USB\\*"}, {}, ListKind::Present},
        {{L"=USB", L"USB\\*"}, {L"USB\\VID_1&PID_2\\5&22"}, ListKind::Present},
        // The second pattern alone matches.
        {{L"NOTHING\\HERE", L"PCI\\VEN_1*"}, {L"PCI\\VEN_1&DEV_2\\3&11"}, ListKind::Present},
        // Literal patterns.
        {{L"'ZT\\ODD*ID"}, {L"ROOT\\ZTTEST\\0002"}, ListKind::Present},
        {{L"'ZT\\NET_*"}, {}, ListKind::Present},
        // Instance-id patterns; a wildcard one looks only at present devices.
        {{L"@ROOT\\*"}, {L"ROOT\\NET\\0000", L"ROOT\\ZTTEST\\0000", L"ROOT\\ZTTEST\\0002"}, ListKind::Present},
        {{L"@ROOT\\ZTTEST\\0001"}, {L"ROOT\\ZTTEST\\0001"}, ListKind::Empty},
        {{L"=ZtTest", L"@ROOT\\ZTTEST\\0001"}, {L"ROOT\\ZTTEST\\0001"}, ListKind::Empty},
        {{L"=Net", L"@ROOT\\ZTTEST\\0001"}, {}, ListKind::Empty},
        {{L"@ROOT\\NO\\0000"}, {}, ListKind::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Each case starts from fresh devices so that earlier removals can't affect it.
        FakeDeviceSetup devices = SampleDevices();
        bool restartNeeded = false;
        EXPECT_EQ(Remove(devices, c.args, restartNeeded), 0);
        EXPECT_EQ(devices.removedIds, c.removed);
        EXPECT_EQ(devices.listKind, c.list);
        EXPECT_FALSE(restartNeeded);
    }
}

TEST_F(RemoveMatchingDevicesTest, ListIsOfTheNamedClass)
{
    // The looked-up class is passed on as the list's class; the next run without a class clears
    // listClass.
    EXPECT_EQ(run({L"=ZtTest", L"@ROOT\\ZTTEST\\0001"}), 0);
    ASSERT_TRUE(setup.listClass.has_value());
    EXPECT_TRUE(IsEqualGUID(*setup.listClass, kTest));
    EXPECT_EQ(run({L"ZT\\*"}), 0);
    EXPECT_FALSE(setup.listClass.has_value());
}

TEST_F(RemoveMatchingDevicesTest, ExactInstanceIdsLookAtNoOtherDevice)
{
    EXPECT_EQ(run({L"@ROOT\\NET\\0000", L"@ROOT\\ZTTEST\\0001"}), 0);
    EXPECT_EQ(setup.removedIds, (Ids{L"ROOT\\NET\\0000", L"ROOT\\ZTTEST\\0001"}));
    // Exact ids are opened directly, so no id is read, and both devices go in argument order,
    // including the one that isn't present.
    EXPECT_EQ(setup.idReads, 0u);
}

TEST_F(RemoveMatchingDevicesTest, OneRemovalAskingForARestartSetsTheFlag)
{
    // Only the first Net device asks for a restart; the second is still removed, and the answer
    // stays 0 with the flag set.
    setup.devices[0].removal = RemoveResult::RemovedRestart;
    EXPECT_EQ(run({L"=Net"}), 0);
    EXPECT_TRUE(restart);
    EXPECT_EQ(setup.removedIds.size(), 2u);
}

TEST_F(RemoveMatchingDevicesTest, DevicesThatCannotBeRemovedArePassedOver)
{
    setup.devices[0].removal = RemoveResult::Failed;
    // A failed removal isn't recorded, and an unreadable instance id makes the removal answer
    // Skipped. The remaining devices are still removed in order.
    setup.devices[2].instanceIdUnreadable = true;
    EXPECT_EQ(run({L"*"}), 0);
    EXPECT_EQ(setup.removedIds, (Ids{L"PCI\\VEN_1&DEV_2\\3&11", L"ROOT\\ZTTEST\\0000", L"ROOT\\ZTTEST\\0002"}));
    EXPECT_FALSE(restart);
}

TEST_F(RemoveMatchingDevicesTest, ClassLookupOrListFailureAnswersMinusOne)
{
    setup.classLookupFails = true;
    EXPECT_EQ(run({L"=Net"}), -1);
    setup.classLookupFails = false;
    setup.listFails = true;
    EXPECT_EQ(run({L"*"}), -1);
    // A list failure answers -1 both when enumerating devices and when opening an exact instance
    // id.
    EXPECT_EQ(run({L"@ROOT\\NET\\0000"}), -1);
    EXPECT_TRUE(setup.removedIds.empty());
}

} // namespace

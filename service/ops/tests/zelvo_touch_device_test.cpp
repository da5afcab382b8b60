/*
 * Tests for CZelvoTouchDevice counting HID devices whose hardware IDs carry both the product text
 * and the touch usage entry. It is driven through a FakeDeviceInstaller, and each test checks the
 * count, the restart actions recorded on the fake and the lines written to the project-control
 * log. A reset request restarts each matching device during the count.
 */
#include "touch/zelvo_touch_device.h"
#include "vexautl_operations.h"

#include "fake_device_installer.h"
#include "recording_log.h"

#include <gtest/gtest.h>
#include <setupapi.h>

namespace {

// Builds a fake device whose hardware-ID property holds the given IDs as a multi-string, in the
// order given.
FakeDevice Hid(const std::string& name, const std::vector<std::string>& ids)
{
    FakeDevice device;
    device.name = name;
    device.properties[SPDRP_HARDWAREID] = MultiSzProperty(ids);
    return device;
}

class TouchDeviceTest : public testing::Test {
protected:
    FakeDeviceInstaller devices;
    CZelvoTouchDevice touch{devices};
    RecordingLog log{LogChannel::PRJCONTROL_LOG};
    const std::string product = CZelvoTouchDevice::ProductText();
};

TEST_F(TouchDeviceTest, ProductTextCarriesTheIdsInUpperCaseHex)
{
    EXPECT_EQ(product, "HID\\VID2F3C_PID0A21");
}

TEST_F(TouchDeviceTest, CountsOnlyCollectionsWithProductAndTouchUsage)
{
    // Other vendors and collections without the touch usage entry must not be counted, whatever
    // else their IDs contain.
    devices.devices = {
        Hid("touch", {product + "&REV_0100&COL01", "HID_DEVICE_UP:000D_U:0004", "HID_DEVICE"}),
        Hid("mouse", {product + "&COL02", "HID_DEVICE_SYSTEM_MOUSE", "HID_DEVICE_UP:0001_U:0002"}),
        Hid("other maker", {"HID\\VID1234_PID0001", "HID_DEVICE_UP:000D_U:0004"}),
        Hid("lower case", {"hid\\vid2f3c_pid0a21&col03", "hid_device_up:000d_u:0004"}),
        Hid("twice",
            {product + "&COL01", product + "&COL01&X", "HID_DEVICE_UP:000D_U:0004", "HID_DEVICE_UP:000D_U:0004"}),
    };
    // A device flagged unreadable stays in the list, so the count has to get past a device whose
    // properties cannot be read.
    FakeDevice unreadable = Hid("broken", {product, "HID_DEVICE_UP:000D_U:0004"});
    unreadable.unreadable = true;
    devices.devices.push_back(unreadable);

    // The operations wrapper passes false for reset, so no device may be restarted and the
    // enumeration must ask for present devices only.
    EXPECT_EQ(vexautl::EnumZelvoTouchDevice(touch, false), 3);
    EXPECT_TRUE(devices.actions.empty()) << "without reset nothing changes";
    EXPECT_TRUE(devices.lastPresentOnly);
    EXPECT_EQ(log.Lines().back(), "CZelvoTouchDevice::CountZelvoTouchDevice() end(3)");
}

TEST_F(TouchDeviceTest, ResetRestartsOnlyMatchingDevices)
{
    // The usage entry comes before the product text here, so a match does not depend on the order
    // of the IDs.
    devices.devices = {Hid("touch", {"HID_DEVICE_UP:000D_U:0004", product}), Hid("mouse", {product})};
    EXPECT_EQ(touch.CountZelvoTouchDevice(true), 1);
    EXPECT_EQ(devices.actions, (std::vector<std::string>{"touch restart"}));
    // Each device logs its IDs and ends with a bare prefix line, and a matching device also logs
    // Find!! and Reset!!, so the mouse adds only one ID line and its closing line.
    const std::string prefix = "CZelvoTouchDevice::CountZelvoTouchDevice()";
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{prefix + " start", prefix + " HardwareID:HID_DEVICE_UP:000D_U:0004",
                                        prefix + " HardwareID:" + product, prefix + " Find!!", prefix + " Reset!!",
                                        prefix, prefix + " HardwareID:" + product, prefix, prefix + " end(1)"}));
}

TEST_F(TouchDeviceTest, NoDevicesOrNoSetAnswersZero)
{
    EXPECT_EQ(touch.CountZelvoTouchDevice(true), 0);
    // When the device set cannot be obtained, the count stops right after the start line and
    // answers 0, with no end line.
    devices.failSet = true;
    log.Clear();
    EXPECT_EQ(touch.CountZelvoTouchDevice(true), 0);
    EXPECT_EQ(log.Lines().size(), 1u) << "only the start line";
}

} // namespace

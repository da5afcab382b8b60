/*
 * Runs InstallDevice against the in-memory device set, with a real temporary INF file for the path
 * checks. When a present device lists the requested hardware id among its ids, only the driver is
 * updated. Otherwise a root device of the INF's class is created and then updated. The answer is 0
 * when done, 1 when the update asks for a restart, and -1 on any failure.
 */
#include "install_device.h"

#include "fake_device_setup.h"
#include "temp_inf_file.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::wstring>;

class InstallDeviceTest : public testing::Test {
protected:
    // The INF's class uses TestGuid(1) and devices added by addDevice use TestGuid(2), so a
    // created device can be told apart from existing ones by class.
    InstallDeviceTest() { setup.infClassAnswer = InfClass{TestGuid(1), L"ZtClass"}; }

    void addDevice(const std::wstring& instanceId, std::optional<Ids> hardwareIds, bool present = true)
    {
        FakeDevice device;
        device.instanceId = instanceId;
        device.classGuid = TestGuid(2);
        device.hardwareIds = std::move(hardwareIds);
        device.present = present;
        setup.devices.push_back(device);
    }

    int install(const std::wstring& hardwareId)
    {
        return InstallDevice({L"prog", L"-install", inf.path(), hardwareId}, setup);
    }

    TempInfFile inf;
    FakeDeviceSetup setup;
};

TEST_F(InstallDeviceTest, PresentDeviceWithTheIdAmongItsIdsIsOnlyUpdated)
{
    addDevice(L"PCI\\A\\1", Ids{L"PCI\\OTHER"});
    addDevice(L"PCI\\B\\1", Ids{L"PCI\\VEN_1&DEV_2&REV_3", L"PCI\\VEN_1&DEV_2"});

    // The first device doesn't match. The second device's later hardware id matches exactly, so
    // there is no creation and one update with the given id and INF path.
    EXPECT_EQ(install(L"PCI\\VEN_1&DEV_2"), 0);

    EXPECT_TRUE(setup.createdIds.empty());
    ASSERT_EQ(setup.updates.size(), 1u);
    EXPECT_EQ(setup.updates[0].hardwareId, L"PCI\\VEN_1&DEV_2");
    EXPECT_EQ(setup.updates[0].infPath, inf.path());
}

TEST_F(InstallDeviceTest, WithoutAPresentDeviceARootDeviceOfTheInfClassIsCreatedFirst)
{
    const struct {
        const char* name;
        std::optional<Ids> otherIds;
        bool otherPresent;
    } cases[] = {
        {"no device", std::nullopt, false},
        {"id in another letter case", Ids{L"root\\ztdevice"}, true},
        {"device without hardware ids", std::nullopt, true},
        {"device with the id but not present", Ids{L"ROOT\\ZtDevice"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setup is rebuilt for each case because the device created in a previous case would
        // be present and would turn the next case into a plain update.
        setup = FakeDeviceSetup();
        setup.infClassAnswer = InfClass{TestGuid(1), L"ZtClass"};
        // Each device added here must not count as a match: its ids differ only in letter case, it
        // has no hardware ids, or it isn't present.
        if (c.otherPresent || c.otherIds)
            addDevice(L"ROOT\\OTHER\\0000", c.otherIds, c.otherPresent);

        EXPECT_EQ(install(L"ROOT\\ZtDevice"), 0);

        // This is the first creation, numbered 0000, with the class name upper-cased by the
        // in-memory set.
        ASSERT_EQ(setup.createdIds, Ids{L"ROOT\\ZTCLASS\\0000"});
        const FakeDevice& created = setup.devices.back();
        EXPECT_TRUE(IsEqualGUID(created.classGuid, TestGuid(1)));
        EXPECT_EQ(created.hardwareIds, Ids{L"ROOT\\ZtDevice"});
        ASSERT_EQ(setup.updates.size(), 1u);
        EXPECT_EQ(setup.updates[0].hardwareId, L"ROOT\\ZtDevice");
    }
}

TEST_F(InstallDeviceTest, RestartAskedForByTheUpdateAnswersOne)
{
    setup.updateAnswer = UpdateResult::UpdatedRestart;
    EXPECT_EQ(install(L"ROOT\\ZtDevice"), 1);
    // The first call creates a device and the second finds the present PCI device; both routes
    // pass the restart answer on as 1.
    addDevice(L"PCI\\B\\1", Ids{L"PCI\\VEN_1"});
    EXPECT_EQ(install(L"PCI\\VEN_1"), 1);
}

TEST_F(InstallDeviceTest, FailuresAnswerMinusOne)
{
    const struct {
        const char* name;
        void (*arrange)(FakeDeviceSetup&);
        bool created;
        bool updated;
    } cases[] = {
        {"device list", [](FakeDeviceSetup& s) { s.listFails = true; }, false, false},
        {"INF class", [](FakeDeviceSetup& s) { s.infClassAnswer.reset(); }, false, false},
        {"device creation", [](FakeDeviceSetup& s) { s.createFails = true; }, false, false},
        // The registered device stays when its driver cannot be installed.
        {"driver update", [](FakeDeviceSetup& s) { s.updateAnswer = UpdateResult::Failed; }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setup = FakeDeviceSetup();
        setup.infClassAnswer = InfClass{TestGuid(1), L"ZtClass"};
        c.arrange(setup);

        EXPECT_EQ(install(L"ROOT\\ZtDevice"), -1);
        // An update failure still leaves the created device registered; the earlier failures stop
        // before any creation or update.
        EXPECT_EQ(!setup.createdIds.empty(), c.created);
        EXPECT_EQ(!setup.updates.empty(), c.updated);
    }
}

// A hardware-id read failure isn't treated as "no match", so the install stops instead of creating
// a device.
TEST_F(InstallDeviceTest, UnreadableHardwareIdsStopTheInstall)
{
    addDevice(L"PCI\\A\\1", Ids{L"PCI\\A"});
    setup.devices.back().hardwareIdsUnreadable = true;
    EXPECT_EQ(install(L"ROOT\\ZtDevice"), -1);
    EXPECT_TRUE(setup.createdIds.empty());
    EXPECT_TRUE(setup.updates.empty());
}

TEST_F(InstallDeviceTest, HardwareIdUpTo255Characters)
{
    // A 255-character id is accepted and a 256-character one is rejected before any update, so the
    // count stays at 1.
    EXPECT_EQ(install(std::wstring(255, L'H')), 0);
    EXPECT_EQ(setup.updates.size(), 1u);
    EXPECT_EQ(install(std::wstring(256, L'H')), -1);
    EXPECT_EQ(setup.updates.size(), 1u);
}

TEST_F(InstallDeviceTest, InfPathMustResolveToSomethingThatExists)
{
    EXPECT_EQ(InstallDevice({L"prog", L"-install", inf.path()}, setup), -1) << "no hardware id";
    EXPECT_EQ(InstallDevice({L"prog", L"-install", inf.folder() + L"\\missing.inf", L"HW"}, setup), -1);
    // A 260-character file name makes the full path longer than MAX_PATH.
    EXPECT_EQ(InstallDevice({L"prog", L"-install", inf.folder() + L"\\" + std::wstring(260, L'x'), L"HW"}, setup), -1);
    EXPECT_TRUE(setup.updates.empty());

    wchar_t previous[MAX_PATH]{};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The directory is restored before the expectations run, so a failing check can't leave the
    // process in the temporary folder.
    SetCurrentDirectoryW(inf.folder().c_str());
    const int relative = InstallDevice({L"prog", L"-install", TempInfFile::name(), L"HW"}, setup);
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(relative, 0);
    ASSERT_EQ(setup.updates.size(), 1u);
    // The relative name is passed on as the full path of the file.
    EXPECT_EQ(setup.updates[0].infPath, inf.path());
}

} // namespace

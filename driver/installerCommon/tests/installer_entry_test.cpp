/*
 * Tests RunInstaller, which takes the split command line (or nullopt when it couldn't be split),
 * an OS version code and the device set. It hands off to install or uninstall and returns their
 * exit code. Below kOsVersion64, or for any line that isn't a valid command, it answers 0 and
 * doesn't touch the device set.
 */
#include "installer_entry.h"

#include "fake_device_setup.h"
#include "os_version.h"
#include "temp_inf_file.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::wstring>;

class InstallerEntryTest : public testing::Test {
protected:
    // One present Net device with hardware id ZT\NET, so an install finds it and only updates, and
    // "=Net" has exactly one device to remove.
    InstallerEntryTest()
    {
        setup.infClassAnswer = InfClass{TestGuid(1), L"ZtClass"};
        setup.classes = {{L"Net", TestGuid(2)}};
        FakeDevice device;
        device.instanceId = L"ROOT\\NET\\0000";
        device.classGuid = TestGuid(2);
        device.hardwareIds = std::vector<std::wstring>{L"ZT\\NET"};
        setup.devices.push_back(device);
    }

    int run(const Args& tail, int osVersionCode = kOsVersion64)
    {
        Args args{L"prog"};
        args.insert(args.end(), tail.begin(), tail.end());
        return RunInstaller(args, osVersionCode, setup);
    }

    // True when no device list was requested and no driver update was made.
    bool untouched() const { return setup.listKind == FakeDeviceSetup::ListKind::None && setup.updates.empty(); }

    TempInfFile inf;
    FakeDeviceSetup setup;
};

TEST_F(InstallerEntryTest, BelowVersion64NothingIsDone)
{
    // Even commands that would fail, such as a missing INF, answer 0 at these versions.
    for (const int code : {kOsVersion62, kOsVersion61, kOsVersion60, kOsVersionUnknown}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(run({L"-install", inf.path(), L"ZT\\NET"}, code), 0);
        EXPECT_EQ(run({L"-install", L"missing.inf"}, code), 0);
        EXPECT_EQ(run({L"-uninstall", L"*"}, code), 0);
        EXPECT_TRUE(untouched());
    }
}

TEST_F(InstallerEntryTest, NothingToDoAnswersZero)
{
    // Bare command words lack an argument, and "-remove" and "--install" aren't command words.
    const Args cases[] = {{}, {L"-install"}, {L"-uninstall"}, {L"-remove", L"x", L"y"}, {L"--install", L"a", L"b"}};
    for (const Args& tail : cases) {
        EXPECT_EQ(run(tail), 0) << testing::PrintToString(tail);
        EXPECT_TRUE(untouched());
    }
    EXPECT_EQ(RunInstaller(std::nullopt, kOsVersion64, setup), 0) << "command line that cannot be split";
}

TEST_F(InstallerEntryTest, ExitCodeOfEachRoad)
{
    EXPECT_EQ(run({L"-INSTALL", inf.path(), L"ZT\\NET"}), 0);
    EXPECT_EQ(run({L"-install", inf.path()}), -1) << "no hardware id";

    setup.updateAnswer = UpdateResult::UpdatedRestart;
    EXPECT_EQ(run({L"-Install", inf.path(), L"ZT\\NET", L"ignored"}), 1);
    setup.updateAnswer = UpdateResult::Failed;
    EXPECT_EQ(run({L"-install", inf.path(), L"ZT\\NET"}), -1);

    // An unknown class removes nothing and still answers 0.
    EXPECT_EQ(run({L"-uninstall", L"=NoSuchClass"}), 0);
    setup.devices[0].removal = RemoveResult::RemovedRestart;
    // The Net device asks for a restart, so the answer is 1; it is then removed, so the next run
    // finds nothing and answers 0.
    EXPECT_EQ(run({L"-UNINSTALL", L"=Net"}), 1);
    EXPECT_EQ(run({L"-uninstall", L"=Net"}), 0) << "nothing left to remove";
    setup.listFails = true;
    EXPECT_EQ(run({L"-uninstall", L"*"}), -1);
}

} // namespace

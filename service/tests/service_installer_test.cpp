/*
 * Drives CServiceInstaller through FakeServiceManager and FakeSleep. The fake service manager's
 * state is an installed flag plus a count of lingering queries. FakeSleep adds each requested
 * pause to g_slept instead of waiting. Each test sets that state, calls InstallService or
 * UninstallService, and checks the recorded calls, the cleanup count and the total sleep. Together
 * they show that install is skipped when the service is present and fails when it does not start,
 * that cleanup follows only a successful delete, and that the deletion wait polls at
 * kDeletionPollMs and stops at kDeletionWaitMs.
 */
#include "service_installer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FakeServiceManager : public IServiceManagerPort {
public:
    bool installed = false;
    CreateResult createResult = CreateResult::Started;
    bool deleteSucceeds = true;
    // Queries after a deletion that still find the service (marked for deletion).
    int lingeringQueries = 0;
    std::vector<std::wstring> calls;

    bool Exists(const wchar_t*) override { return installed || lingeringQueries > 0; }
    // After a deletion, each call made while lingeringQueries is positive uses one up and reports
    // the service still present. Exists keeps answering true until the count reaches zero.
    bool IsGone(const wchar_t*) override
    {
        if (!installed && lingeringQueries > 0) {
            --lingeringQueries;
            return false;
        }
        return !installed;
    }
    CreateResult CreateAndStart(const wchar_t* name, const wchar_t* path, const wchar_t* description) override
    {
        calls.push_back(std::wstring(L"create ") + name + L" " + path + L" " + description);
        // CreatedNotStarted still marks the service installed, as a created but stopped service
        // would be.
        if (createResult != CreateResult::Failed)
            installed = true;
        return createResult;
    }
    bool StopAndDelete(const wchar_t* name) override
    {
        calls.push_back(std::wstring(L"delete ") + name);
        if (deleteSucceeds)
            installed = false;
        return deleteSucceeds;
    }
};

// FakeSleep is a plain function with no fixture to reach, so the total lives in a global that
// SetUp zeroes for each test.
DWORD g_slept = 0;

void FakeSleep(DWORD milliseconds)
{
    g_slept += milliseconds;
}

class ServiceInstallerTest : public ::testing::Test {
protected:
    void SetUp() override { g_slept = 0; }

    FakeServiceManager manager;
    int cleanups = 0;
    // cleanups counts calls of the callback the installer runs after a successful uninstall.
    CServiceInstaller installer{manager, L"ZVA_VEXAUTL_ENSV", [this] { ++cleanups; }, &FakeSleep};
};

TEST_F(ServiceInstallerTest, InstallCreatesAndStartsWithTheQuotedProgramPath)
{
    EXPECT_TRUE(installer.InstallService(L"C:\\Program Files\\Zelvo\\ZVA_VEXAUTL_ENSV.exe"));
    EXPECT_EQ(manager.calls,
              (std::vector<std::wstring>{L"create ZVA_VEXAUTL_ENSV \"C:\\Program Files\\Zelvo\\ZVA_VEXAUTL_ENSV.exe\" "
                                         L"Zelvo Projection Service"}));
    // Installed already: nothing changes.
    EXPECT_TRUE(installer.InstallService(L"D:\\other.exe"));
    EXPECT_EQ(manager.calls.size(), 1u);
}

TEST_F(ServiceInstallerTest, InstallFailsWhenTheServiceDoesNotStart)
{
    manager.createResult = IServiceManagerPort::CreateResult::CreatedNotStarted;
    EXPECT_FALSE(installer.InstallService(L"C:\\ZVA_VEXAUTL_ENSV.exe"));
    // The fake marked the service installed even though it did not start. Without this reset the
    // second install would find it present and succeed without creating anything.
    manager.installed = false;
    manager.createResult = IServiceManagerPort::CreateResult::Failed;
    EXPECT_FALSE(installer.InstallService(L"C:\\ZVA_VEXAUTL_ENSV.exe"));
}

TEST_F(ServiceInstallerTest, UninstallDeletesThenCleansUp)
{
    EXPECT_TRUE(installer.UninstallService());
    EXPECT_TRUE(manager.calls.empty());
    EXPECT_EQ(cleanups, 0);

    manager.installed = true;
    EXPECT_TRUE(installer.UninstallService());
    EXPECT_EQ(manager.calls, (std::vector<std::wstring>{L"delete ZVA_VEXAUTL_ENSV"}));
    EXPECT_EQ(cleanups, 1);

    manager.installed = true;
    manager.deleteSucceeds = false;
    EXPECT_FALSE(installer.UninstallService());
    EXPECT_EQ(cleanups, 1);
}

TEST_F(ServiceInstallerTest, ReinstallWaitsForTheOldServiceToDisappear)
{
    manager.installed = true;
    manager.lingeringQueries = 7;
    EXPECT_TRUE(installer.UninstallService());
    // Seven lingering answers from IsGone cost seven polls, so the fake clock reads 7 *
    // kDeletionPollMs. The install that follows then finds nothing and creates the service afresh.
    EXPECT_EQ(g_slept, 7 * CServiceInstaller::kDeletionPollMs);
    EXPECT_TRUE(installer.InstallService(L"C:\\ZVA_VEXAUTL_ENSV.exe"));
    EXPECT_EQ(manager.calls.back().rfind(L"create ", 0), 0u);
}

TEST_F(ServiceInstallerTest, TheWaitForDeletionIsBounded)
{
    manager.installed = true;
    manager.lingeringQueries = 1000000;
    EXPECT_TRUE(installer.UninstallService());
    // The service never disappears here, yet the uninstall still succeeds and runs cleanup once
    // the total sleep reaches kDeletionWaitMs.
    EXPECT_EQ(g_slept, CServiceInstaller::kDeletionWaitMs);
    EXPECT_EQ(cleanups, 1);
}

} // namespace

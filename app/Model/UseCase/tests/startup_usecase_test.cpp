// The remembered registration decides whether the Run value is touched at all.
#include "Model/UseCase/startup_usecase.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each call is recorded before any throw, so `calls` lists failed attempts too.
struct FakeStartupService : StartupServicetIF {
    QStringList calls;
    bool fail = false;
    void registerStartup() override
    {
        calls.append(QStringLiteral("register"));
        if (fail)
            throw std::runtime_error("Failed to open registry key.");
    }
    void unregisterStartup() override
    {
        calls.append(QStringLiteral("unregister"));
        if (fail)
            throw std::runtime_error("Delete registry key failed. Error code: 2");
    }
};

class StartupUsecaseTest : public ::testing::Test {
protected:
    // The raw pointer lets the test inspect the fake, while the unique_ptr gives ownership to the
    // usecase. Declaring it first makes it exist before `usecase` is built.
    FakeStartupService* service = new FakeStartupService;
    StartupUsecase usecase{std::unique_ptr<StartupServicetIF>(service), Logger("test")};
};

} // namespace

TEST_F(StartupUsecaseTest, UpdateActsOnlyOnAChange)
{
    // init only sets the remembered state and makes no call. After that, a service call happens
    // only when the wanted value differs from the remembered one: false→true registers and
    // true→false unregisters.
    waitForTask(usecase.init(false));
    waitForTask(usecase.updateStartup(false)); // a stale value stays untouched
    waitForTask(usecase.updateStartup(true));
    waitForTask(usecase.updateStartup(true));
    waitForTask(usecase.updateStartup(false));
    EXPECT_EQ(service->calls, (QStringList{"register", "unregister"}));

    waitForTask(usecase.init(true));
    waitForTask(usecase.updateStartup(true));
    EXPECT_EQ(service->calls.size(), 2);
}

TEST_F(StartupUsecaseTest, FailedUnregistrationIsTriedAgain)
{
    waitForTask(usecase.init(true));
    service->fail = true;
    ErrorLogCapture log;
    // A failed unregistration logs one line and leaves isRegistered true. The next
    // updateStartup(false) therefore calls unregister again.
    waitForTask(usecase.updateStartup(false));
    EXPECT_TRUE(usecase.isRegistered());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Startup Service Update Error: Delete registry key failed. Error code: 2");

    service->fail = false;
    waitForTask(usecase.updateStartup(false));
    EXPECT_FALSE(usecase.isRegistered());
    EXPECT_EQ(service->calls, (QStringList{"unregister", "unregister"}));
}

TEST_F(StartupUsecaseTest, ForcedRegistrationWritesRegardlessAndForgetsOnFailure)
{
    waitForTask(usecase.init(true));
    // Forcing registers even though init already marked it registered.
    waitForTask(usecase.registerStartupForce());
    EXPECT_EQ(service->calls, QStringList{"register"});
    EXPECT_TRUE(usecase.isRegistered());

    service->fail = true;
    ErrorLogCapture log;
    // A failed forced registration clears the remembered state and logs one line, so a later
    // updateStartup(true) counts as a change.
    waitForTask(usecase.registerStartupForce());
    EXPECT_FALSE(usecase.isRegistered());
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"Startup Service Force Register Error: Failed to open registry key."});

    // So the next wanted registration tries again.
    service->fail = false;
    waitForTask(usecase.updateStartup(true));
    EXPECT_TRUE(usecase.isRegistered());
}

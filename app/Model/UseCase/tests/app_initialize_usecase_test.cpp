// The running version goes into the settings; a failed write is only logged.
#include "Model/UseCase/app_initialize_usecase.h"
#include "testing/fake_persistence_service.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

TEST(AppInitializeUseCase, StoresTheApplicationVersion)
{
    auto settings = std::make_shared<FakeSettings>();
    AppInitializeUseCase usecase(std::make_unique<FakePersistenceService>(settings), Logger("test"));
    waitForTask(usecase.saveCurrentAppVersion(QStringLiteral("1.02")));
    EXPECT_EQ(settings->values.value(QStringLiteral("CurrentAppVersion")).toString(), u"1.02");

    settings->failWrites = true;
    ErrorLogCapture log;
    EXPECT_NO_THROW(waitForTask(usecase.saveCurrentAppVersion(QStringLiteral("1.03"))));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Failed to store the application version", 0), 0u);
}

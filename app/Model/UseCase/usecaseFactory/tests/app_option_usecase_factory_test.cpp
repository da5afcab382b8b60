/*
 * Checks that setupAppOptionSingleton registers one shared option use case and that its writes
 * land in the settings keys. XDG_CONFIG_HOME points at a temporary folder, so the written values
 * stay out of the user's configuration. The test reads them back through a separately created
 * persistence service.
 */
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/GatewayInterface/setting_values.h"
#include "Model/UseCase/usecaseFactory/app_option_usecase_factory.h"
#include "Utility/service_locator.h"
#include "wait_for_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The singleton reaches the real settings key (off Windows, the stand-in in a temporary folder).
TEST(AppOptionSingletonTest, RegisteredInstanceStoresInTheSettingKey)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // The variable is set before the singleton and the reading store are built.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    setupAppOptionSingleton();
    auto useCase = ServiceLocator::instance().get<AppOptionUseCaseIF>();
    EXPECT_EQ(useCase, ServiceLocator::instance().get<AppOptionUseCaseIF>());
    EXPECT_EQ(waitForTask(useCase->getAppOption()), AppOption{});

    // The asserts expect the true flags stored as 1, the false flag as 0 and mbps1 stored as 3.
    waitForTask(useCase->setAppOption(AppOption{true, false, BandwidthControl::mbps1, true, false}));
    auto store = PersistenceServiceFactory::createPersistenceService(Logger("test"));
    EXPECT_EQ(waitForTask(store->loadIntDataLocal(SettingValue::kResearchUsageSituation)), 1u);
    EXPECT_EQ(waitForTask(store->loadIntDataLocal(SettingValue::kProjectionBand)), 3u);
    EXPECT_EQ(waitForTask(store->loadIntDataLocal(SettingValue::kResidentApp)), 1u);
    EXPECT_EQ(waitForTask(store->loadIntDataLocal(SettingValue::kShowProjectorHistory)), 0u);

    // Removes the registration and restores the variable, so later tests see neither this instance
    // nor the temporary folder.
    ServiceLocator::instance().unregister<AppOptionUseCaseIF>();
    qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace

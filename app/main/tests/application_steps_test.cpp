// The application's own start-up steps as the entry point wires them: the window the steps
// make is the one they mark ready, the tray is registered over it, and the root goes to the host.
#include "main/application_steps.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "Utility/service_locator.h"
#include "testing/fake_analytics.h"
#include "testing/widget_test_support.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(ApplicationSteps, TheWindowMadeIsTheOneMarkedReadyAndTheTrayIsRegisteredOverIt)
{
    QWidget* shown = nullptr;
    const MainSteps steps = applicationSteps([&shown](std::unique_ptr<QWidget> root) { shown = root.release(); });
    ASSERT_NE(steps.window, nullptr);

    bool ready = false;
    QObject context;
    steps.window->whenReady(&context, [&ready] { ready = true; });
    EXPECT_FALSE(steps.window->isReady());
    steps.markWindowReady();
    EXPECT_TRUE(steps.window->isReady());
    EXPECT_TRUE(ready) << "what waited for the window runs";

    auto& locator = ServiceLocator::instance();
    locator.registerSingleton<GoogleAnalyticsManager>(fakeAnalyticsManager(std::make_shared<FakeAnalyticsUseCase>()));
    locator.unregister<SystemTrayManager>();
    steps.registerTray(steps.window);
    ASSERT_TRUE(locator.isRegistered<SystemTrayManager>());
    locator.get<SystemTrayManager>()->dispose();
    locator.unregister<SystemTrayManager>();
    locator.unregister<GoogleAnalyticsManager>();

    auto root = std::make_unique<QWidget>();
    QWidget* const given = root.get();
    steps.runApp(std::move(root));
    EXPECT_EQ(shown, given) << "the root goes to the host";
    delete shown;
}

} // namespace

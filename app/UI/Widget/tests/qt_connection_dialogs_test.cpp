// The connection logic's dialog port on screen.
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/Dialog/qt_connection_dialogs.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "testing/fake_tray_driver.h"
#include "testing/fake_window_driver.h"
#include "testing/fixed_location_permission.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Builds the port with fake window and tray drivers, a context widget localized for de, and a
// location permission whose answer each test sets.
struct PortFixture {
    std::shared_ptr<FakeWindowDriver> window = std::make_shared<FakeWindowDriver>();
    std::shared_ptr<SystemTrayManager> tray = std::make_shared<SystemTrayManager>(
        std::make_shared<FakeTrayDriver>(), window, fakeAnalyticsManager(), QStringLiteral("tray.ico"),
        connectionStateProvider(), connectionHistoryListProvider());
    std::unique_ptr<QWidget> context = localizedWindow("de");
    std::shared_ptr<FixedLocationPermission> locationPermission = std::make_shared<FixedLocationPermission>();
    // The last argument is a factory, and each call of the lambda builds a fresh
    // restriction-dialog use case.
    QtConnectionDialogs port{
        context.get(), window, tray, locationPermission,
        [] { return std::make_unique<ConnectionRestrictionDialogUsecase>(Logger("ConnectionRestrictionDialog")); }};
};

} // namespace

// While its context exists, the port reports itself mounted, takes its locale from the context,
// and parents its dialogs on that context.
TEST(QtConnectionDialogs, ShowsTheCommonDialogsOverTheContext)
{
    PortFixture f;
    EXPECT_TRUE(f.port.isMounted());
    EXPECT_EQ(f.port.localeName(), u"de");
    // The German Cancel label shows that the localizations follow the context's locale.
    EXPECT_EQ(f.port.localizations()->lzdBtnCancel(), u"Abbrechen");

    // A receive run's storage-full notice as the connection manager composes it.
    const QString message = QStringLiteral("Cannot save the received file.\nCheck the amount of free space.");
    auto task = f.port.showNotificationDialogOneButton(DialogType::error, message);
    NotificationDialog* dialog = openNotificationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), f.context.get());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), message);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogIcon"))->property("asset").toString(),
              u"assets/images/error.png");
    QTest::mouseClick(dialog->findChild<DialogButtonWin*>(QStringLiteral("okButton")), Qt::LeftButton);
    // The answer is not checked here. The wait only ensures the dialog has finished before the
    // test checks that none remains open.
    waitForTask(std::move(task));
    EXPECT_EQ(openNotificationDialog(), nullptr);
}

TEST(QtConnectionDialogs, UnmountedWhenTheBodyHasGoneAndWindowServices)
{
    PortFixture f;
    f.port.closeApplication();
    // The close request reaches the window driver asynchronously, hence polling for a recorded
    // close call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->calls.contains("close"); }, 1000));

    bool ran = false;
    bool ranWithoutItsOwner = false;
    QObject owner;
    auto goneOwner = std::make_unique<QObject>();
    // Each callback is tied to an owner. It must wait until the window driver marks the first
    // frame ready, and it is skipped if its owner is destroyed before then.
    f.port.runAfterNextFrame(&owner, [&] { ran = true; });
    f.port.runAfterNextFrame(goneOwner.get(), [&] { ranWithoutItsOwner = true; });
    QTest::qWait(20);
    EXPECT_FALSE(ran) << "waits for the first frame";
    // Destroying goneOwner before markReady means its callback must never run.
    goneOwner.reset();
    f.window->markReady();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));
    EXPECT_FALSE(ranWithoutItsOwner) << "its owner went before the frame";

    // Resetting the unique_ptr destroys the context widget, after which isMounted turns false.
    f.context.reset();
    EXPECT_FALSE(f.port.isMounted());
}

// The port's answer passes through the fake permission's denied flag, which is checked for both
// values.
TEST(QtConnectionDialogs, LocationPermissionIsTheSystemsAnswer)
{
    PortFixture f;
    for (const bool denied : {true, false}) {
        f.locationPermission->denied = denied;
        EXPECT_EQ(waitForTask(f.port.isLocationPermissionDenied()), denied);
    }
}

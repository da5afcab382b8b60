// Why a connection ended, on screen: the engine's disconnect reason reaches the manager over the
// stand-in engine and the dialog port shows its message.
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/Dialog/qt_connection_dialogs.h"
#include "testing/connection_manager_road.h"
#include "testing/fixed_location_permission.h"
#include "testing/fake_tray_driver.h"
#include "testing/fake_window_driver.h"
#include "testing/widget_test_support.h"

#include <QLabel>
#include <QTest>

namespace {

// Fixture that joins gtest with ConnectionManagerRoad. SetUp and TearDown hand over to the road's
// own setUp and tearDown, so each test runs between them.
class DisconnectReasonTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }

    // Connects to a projector that then ends the connection for the reason.
    void expectMessage(int reason, const QString& message, const QString& icon)
    {
        // The tray manager is built over the fixture's window driver, so any window call it makes
        // is recorded in window->calls, which the last check reads. analytics and list are members
        // of the road.
        const auto tray = std::make_shared<SystemTrayManager>(std::make_shared<FakeTrayDriver>(), window, analytics,
                                                              QStringLiteral("tray.ico"),
                                                              std::make_shared<ConnectionStateNotifier>(), list);
        // The dialog port parents its dialogs to context. The restriction-dialog use case comes
        // from a factory, so each call makes a new one with its own logger.
        const auto port = std::make_shared<QtConnectionDialogs>(
            context.get(), window, tray, std::make_shared<FixedLocationPermission>(),
            [] { return std::make_unique<ConnectionRestrictionDialogUsecase>(Logger("ConnectionRestrictionDialog")); });
        context->show();
        using Json = nlohmann::json;
        // Engine script: a single LAN projector named Room A, and one disconnected event carrying
        // the given reason once the connection is made. start hands this script and the port to
        // the road.
        start({{"projectors", {lanProjector(1, "Room A")}},
               {"afterConnect", Json::array({{{"event", "disconnected"}, {"reason", reason}}})}},
              port);
        drive(manager->startConnectionCodeSearch(codeOf("Room A")));
        NotificationDialog* dialog = nullptr;
        // until polls the predicate, which stores the found dialog as a side effect. The ASSERT
        // stops the test when no dialog opens, before the findChild calls below use the pointer.
        ASSERT_TRUE(until([&] { return (dialog = openNotificationDialog()) != nullptr; }));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), message);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogIcon"))->property("asset").toString(), icon);
        // OK closes the notification. The test then waits for the dialog to be gone and checks
        // that the state stays disconnected.
        QTest::mouseClick(dialog->findChild<DialogButtonWin*>(QStringLiteral("okButton")), Qt::LeftButton);
        ASSERT_TRUE(until([&] { return openNotificationDialog() == nullptr; }));
        EXPECT_EQ(state(), ConnectionState::Case::disconnected);
        EXPECT_FALSE(window->calls.contains("close")) << "the application stays open";
    }

    std::shared_ptr<FakeWindowDriver> window = std::make_shared<FakeWindowDriver>();
    std::unique_ptr<QWidget> context = localizedWindow();
};

} // namespace

TEST_F(DisconnectReasonTest, NetworkErrorShowsTheErrorMessage)
{
    expectMessage(1, QStringLiteral("A network error occurred."), QStringLiteral("assets/images/error.png"));
}

TEST_F(DisconnectReasonTest, PowerOffShowsThatTheProjectorDisconnected)
{
    expectMessage(2, QStringLiteral("The projector has disconnected."),
                  QStringLiteral("assets/images/information.png"));
}

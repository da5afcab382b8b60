// The connection dialogs on the whole road: the manager over the stand-in engine opens the real
// dialogs, which the test drives by keyboard and mouse.
#include "UI/ViewModel/connection_manager_requests.h"
#include "UI/Widget/Dialog/keyword_dialog.h"
#include "UI/Widget/Dialog/passphrase_dialog.h"
#include "UI/Widget/Dialog/qt_connection_dialogs.h"
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/wrapped_check_box.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

// SetUp points each of the manager's dialog hooks at the real show function over the test window,
// so the manager opens the same dialogs the app does.
class ConnectionDialogsRoadTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override
    {
        // The road is set up before its dialogs object is given the hooks below.
        setUp();
        window->show();
        // Each hook wraps the calling manager in a new ConnectionManagerRequests, so the dialog's
        // requests go back to the manager that opened it; dialogResult adapts the dialog's task to
        // the form the hook returns.
        dialogs->keyWordDialog = [this](PjInfoPtr pj, ConnectionManager& m) {
            return QtConnectionDialogs::dialogResult(
                showKeyWordDialog(window.get(), std::move(pj), std::make_shared<ConnectionManagerRequests>(m), *tasks));
        };
        dialogs->passPhraseDialog = [this](PjInfoPtr pj, ConnectionManager& m) {
            return QtConnectionDialogs::dialogResult(showPassPhraseDialog(
                window.get(), std::move(pj), std::make_shared<ConnectionManagerRequests>(m), *tasks));
        };
        // The list dialog also gets the road's history list, so its rows can show what the history
        // knows; this->list is needed because the parameter named list hides the member.
        dialogs->listDialog = [this](std::vector<PjInfoPtr> list, ConnectionManager& m) {
            return QtConnectionDialogs::dialogResult(showSameConnectionCodeListDialog(
                window.get(), std::move(list), std::make_shared<ConnectionManagerRequests>(m), this->list, *tasks));
        };
    }
    void TearDown() override
    {
        // Background tasks started by the dialogs are allowed to drain before the road is torn
        // down.
        until([&] { return tasks->running() == 0; });
        tearDown();
    }
    // One key at a time goes to whatever has the focus, so this relies on the dialog moving the
    // focus from box to box; Return is then pressed in the fourth box.
    void typeKeyword(KeyWordDialog* dialog, const QString& digits)
    {
        for (QChar c : digits)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(dialog->box(3), Qt::Key_Return);
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
};

} // namespace

// The keyword 1111 is wrong because the projector expects 4321. The first three attempts each end
// in keywordError, with the boxes emptied and the focus back in the first box. The fourth attempt
// closes the dialog and ends in connectionError.
TEST_F(ConnectionDialogsRoadTest, WrongKeywordsEmptyTheBoxesUntilTheFourthEndsTheAttempt)
{
    start({{"projectors", {lanProjector(1, "Room A", {{"needKeyword", 1}, {"keyword", "4321"}})}}});
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    KeyWordDialog* dialog = nullptr;
    ASSERT_TRUE(until([&] { return (dialog = openTopLevel<KeyWordDialog>()) != nullptr; }));
    ASSERT_TRUE(until([&] { return dialog->box(0)->hasFocus(); }));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        typeKeyword(dialog, QStringLiteral("1111"));
        // The test waits for both the error state and the emptied first box, since the dialog
        // clears the boxes in reaction to the state.
        ASSERT_TRUE(until([&] { return state() == Case::keywordError && dialog->box(0)->text().isEmpty(); }))
            << "attempt " << attempt;
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("keywordError"))->isVisible());
        EXPECT_TRUE(dialog->box(0)->hasFocus());
        // The next attempt is a new state change.
        states().connectionState->connecting();
    }
    // This is the fourth wrong keyword, which ends the attempt.
    typeKeyword(dialog, QStringLiteral("1111"));
    ASSERT_TRUE(until([&] { return openTopLevel<KeyWordDialog>() == nullptr; }));
    EXPECT_EQ(state(), Case::connectionError);
    EXPECT_EQ(message(), QStringLiteral("Connection failed due to projector keyword mismatch."));
}

TEST_F(ConnectionDialogsRoadTest, RightKeywordConnects)
{
    start({{"projectors", {lanProjector(1, "Room A", {{"needKeyword", 1}, {"keyword", "4321"}})}}});
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    KeyWordDialog* dialog = nullptr;
    ASSERT_TRUE(until([&] { return (dialog = openTopLevel<KeyWordDialog>()) != nullptr; }));
    ASSERT_TRUE(until([&] { return dialog->box(0)->hasFocus(); }));
    typeKeyword(dialog, QStringLiteral("4321"));
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    ASSERT_TRUE(until([&] { return openTopLevel<KeyWordDialog>() == nullptr; }));
}

TEST_F(ConnectionDialogsRoadTest, PassphraseAccessPointRetriesAfterAFailedChangeAndSavesIt)
{
    // A six-digit code starts with the projector's salt without its leading zeros.
    const Json accessPoint = lanProjector(1, "Room P", {{"isFindManualMode", 0}, {"isFindEasyMode", 1}});
    start({{"projectors", {accessPoint}}});
    // The test asserts that the code is six characters long, so that the search takes the path the
    // comment above describes.
    const QString code =
        generateConnectionCode(QStringLiteral("Room P"), QStringLiteral("12"), true, connection_road::kSuffix);
    ASSERT_EQ(code.size(), 6);
    drive(manager->startConnectionCodeSearch(code));
    PassPhraseDialog* dialog = nullptr;
    ASSERT_TRUE(until([&] { return (dialog = openTopLevel<PassPhraseDialog>()) != nullptr; }));
    // The save box opens already ticked, and the later check on the SSID file depends on that.
    ASSERT_TRUE(dialog->findChild<WrappedCheckBox*>()->isChecked()) << "save is ticked";
    QTest::keyClicks(dialog->field(), QStringLiteral("wrong"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // After the failed change the field stays enabled and the error label shows, so the same
    // dialog takes the retry.
    ASSERT_TRUE(until([&] { return state() == Case::wifiChangeError; }));
    EXPECT_TRUE(dialog->field()->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("passphraseError"))->isVisible());
    // Selecting all first makes the typed passphrase replace the wrong one instead of being
    // appended to it.
    dialog->field()->selectAll();
    QTest::keyClicks(dialog->field(), QStringLiteral("secret"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    ASSERT_TRUE(until([&] { return openTopLevel<PassPhraseDialog>() == nullptr; }));
    ASSERT_TRUE(until([&] { return ssidFile->content && ssidFile->content->contains("AP-1"); }))
        << "the access point is remembered";
    // Each journal entry is dumped to text and searched, to check that the passphrase was never
    // recorded.
    for (const auto& entry : engine.journal())
        EXPECT_EQ(entry.dump().find("secret"), std::string::npos) << "no passphrase in the journal";
}

TEST_F(ConnectionDialogsRoadTest, TwoProjectorsOnOneCodeOpenTheListAndTheChosenOneConnects)
{
    // Both projectors have the same name, so one code matches both and the list dialog opens.
    start({{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room A")}}});
    drive(manager->startConnectionCodeSearch(codeOf("Room A")));
    SameConnectionCodeListDialog* dialog = nullptr;
    ASSERT_TRUE(until([&] { return (dialog = openTopLevel<SameConnectionCodeListDialog>()) != nullptr; }));
    ASSERT_EQ(dialog->radioButtons().size(), 2);
    // OK is pressed without picking a row, so the connection goes to whichever row the dialog has
    // chosen by default.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    ASSERT_TRUE(until([&] { return openTopLevel<SameConnectionCodeListDialog>() == nullptr; }));
    // The history is filled after the connection, so the test waits for a row before reading the
    // first one.
    ASSERT_TRUE(until([&] { return !list->rows().isEmpty(); }));
    EXPECT_EQ(firstRow().connectionHistoryInfo.ipAddress, QStringLiteral("127.0.10.1")) << "the first listed projector";
}

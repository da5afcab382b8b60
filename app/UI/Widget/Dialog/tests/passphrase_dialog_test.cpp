// The passphrase dialog: Connect only with a passphrase, a retry after a failed Wi-Fi change,
// Cancel that waits for the cancel to be carried out, and a passphrase that shows nowhere.
#include "UI/Widget/Dialog/passphrase_dialog.h"
#include "UI/Widget/Dialog/tests/connection_dialog_fixture.h"
#include "UI/Widget/wrapped_check_box.h"
#include "testing/simulated_engine.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Fixture that opens the passphrase dialog for Room B. SetUp waits for the field to hold the
// focus, because the tests type into it directly.
struct PassPhraseDialogTest : ConnectionDialogTest<PassPhraseDialog> {
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            open([this] { return showPassPhraseDialog(window.get(), projectorNamed("Room B"), requests, tasks); }));
        ASSERT_TRUE(waitUntil([&] { return dialog->field()->hasFocus(); }));
    }
};

} // namespace

TEST_F(PassPhraseDialogTest, OpensTickedAndEmptyAndRefusesAnEmptyPassphrase)
{
    // The check box starts ticked. Unticking it in the retry test is what yields the "no save"
    // request.
    EXPECT_TRUE(dialog->findChild<WrappedCheckBox*>()->isChecked());
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // The wait gives any delayed request time to appear before the check that none was made.
    QTest::qWait(150);
    EXPECT_TRUE(requests->calls.isEmpty());
    // Typing 64 characters leaves 63 in the field, so the field's length limit is 63.
    QTest::keyClicks(dialog->field(), QString(64, QLatin1Char('a')));
    EXPECT_EQ(dialog->field()->text().size(), 63) << "the 64th character is refused";
}

TEST_F(PassPhraseDialogTest, FailedWifiChangeLetsTheUserRetryWithTheSameText)
{
    // The leading and trailing blanks belong to the passphrase. passPhrases records the text
    // unchanged, while calls records only the join and the save choice.
    QTest::keyClicks(dialog->field(), QStringLiteral(" s3cret pass "));
    dialog->findChild<WrappedCheckBox*>()->box()->click();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->field()->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    EXPECT_EQ(requests->calls, QStringList{"join Room B no save"});
    EXPECT_EQ(requests->passPhrases, QStringList{" s3cret pass "}) << "handed on exactly as typed";

    // connecting followed by wifiChangeError enables the field and OK again and keeps the typed
    // text. Return therefore retries, and the second request is counted by calls.size() reaching
    // 2.
    requests->state->connecting();
    requests->state->wifiChangeError();
    EXPECT_TRUE(dialog->field()->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog->field()->text(), QStringLiteral(" s3cret pass "));
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("passphraseError"))->isVisible());

    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return requests->calls.size() == 2; }));
    requests->state->connected();
    EXPECT_EQ(finish(), 0);
}

TEST_F(PassPhraseDialogTest, CancelDuringTheAttemptClosesOnlyOnceCanceled)
{
    QTest::keyClicks(dialog->field(), QStringLiteral("pw"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    requests->state->connecting();
    // Cancel during connecting disables itself and sends a cancel request. The dialog stays open
    // through the request and closes with -1 only once canceling and canceled have both arrived.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return requests->calls.contains(QStringLiteral("cancel")); }));
    EXPECT_TRUE(dialog->isVisible());
    requests->state->canceling();
    requests->state->canceled();
    EXPECT_EQ(finish(), -1);
}

TEST_F(PassPhraseDialogTest, PassphraseIsNeitherShownNorReadable)
{
    QTest::keyClicks(dialog->field(), QStringLiteral("topsecret"));
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->field()->displayText(), QString(9, QChar(0x2022))) << "each character a bullet";
    EXPECT_FALSE(dialog->field()->accessibleName().contains(QStringLiteral("topsecret")));
    EXPECT_FALSE(dialog->field()->accessibleDescription().contains(QStringLiteral("topsecret")));
    EXPECT_TRUE(dialog->field()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    EXPECT_FALSE(dialog->field()->displayText().contains(QStringLiteral("topsecret")));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog->field());
    ASSERT_NE(accessible, nullptr);
    // The accessible interface is checked in the Name, Value and Description roles, so the typed
    // text shows through none of them.
    for (const auto role : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        EXPECT_FALSE(accessible->text(role).contains(QStringLiteral("topsecret"))) << role;
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(finish(), -1) << "Cancel without an attempt closes at once";
}

TEST_F(PassPhraseDialogTest, TheFocusStaysWhereTheUserPutsItAndPasteWorksFromTheMenu)
{
    QTest::keyClicks(dialog->field(), QStringLiteral("abc"));
    QCheckBox* box = dialog->findChild<WrappedCheckBox*>()->box();
    // The focus is put on the check box with the Tab reason. The second Space goes to whatever
    // holds the focus then, which proves that the first toggle left the focus on the box.
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), box) << "a change does not pull the focus into the field";
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("abc")) << "no blank typed into the passphrase";
    EXPECT_TRUE(box->isChecked()) << "two Spaces, two toggles";

    EXPECT_NE(dialog->field()->contextMenuPolicy(), Qt::NoContextMenu);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    dialog->field()->clear();
    // The standard context menu is searched for its Paste action by text. Triggering it fills the
    // cleared field from the clipboard, and the non-empty text enables OK.
    std::unique_ptr<QMenu> menu(dialog->field()->createStandardContextMenu());
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().contains(QStringLiteral("Paste")))
            paste = action;
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("pasted"));
    EXPECT_TRUE(ok->isEnabled());
}

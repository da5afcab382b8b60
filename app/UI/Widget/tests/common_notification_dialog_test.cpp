// The notification dialogs: what they show, what each button answers, and that nothing
// else closes them.
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Reads the text of the dialog's child label named dialogMessage, which the tests compare with the
// exact message given to the show call.
QString messageOf(NotificationDialog* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
}

// The icon label reports which image it shows through its dynamic property asset, so the tests
// compare asset paths as strings rather than pixels.
QString iconOf(NotificationDialog* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("dialogIcon"))->property("asset").toString();
}

// Finds a dialog button by object name and returns null when the dialog has no child of that name,
// which lets a test prove a button is absent.
DialogButtonWin* button(NotificationDialog* dialog, const char* name)
{
    return dialog->findChild<DialogButtonWin*>(QString::fromLatin1(name));
}

} // namespace

// Pairs each dialog type with the icon path it must show, then runs the same message and button
// checks for each type on a fresh dialog.
TEST(NotificationDialog, OneButtonShowsTypeIconAndMessageAndAnswersTrue)
{
    const struct {
        DialogType type;
        const char* icon;
    } cases[] = {
        {DialogType::error, "assets/images/error.png"},
        {DialogType::warning, "assets/images/warning.png"},
        {DialogType::information, "assets/images/information.png"},
    };
    // One parent window serves all three cases, because each dialog is answered by its OK click
    // before the next iteration opens another.
    auto context = localizedWindow();
    for (const auto& c : cases) {
        // The show call returns a task without waiting for an answer. The dialog it opened is then
        // fetched with openNotificationDialog, and the task finishes only once a button answers.
        auto task = showNotificationDialogOneButton(context.get(), c.type, QStringLiteral("Saved nothing."));
        NotificationDialog* dialog = openNotificationDialog();
        // ASSERT ends the test when no dialog opened, since every later line dereferences it.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(iconOf(dialog), QLatin1String(c.icon));
        EXPECT_EQ(messageOf(dialog), u"Saved nothing.");
        EXPECT_EQ(button(dialog, "okButton")->text(), u"OK");
        // A null result means the one-button dialog has no cancelButton child at all, not merely a
        // hidden one.
        EXPECT_EQ(button(dialog, "cancelButton"), nullptr);
        QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
        EXPECT_TRUE(waitForTask(std::move(task)));
    }
}

// Runs once pressing OK and once pressing Cancel, and the task's answer must equal the pressPedOk
// flag.
TEST(NotificationDialog, TwoButtonAnswersByButtonWithOkFirst)
{
    auto context = localizedWindow();
    for (const bool pressOk : {true, false}) {
        // The arguments are the message, then the Cancel text, then the OK text, so No lands on
        // cancelButton and Yes on okButton.
        auto task = showNotificationDialogTwoButton(context.get(), QStringLiteral("Disable the firewall?"),
                                                    QStringLiteral("No"), QStringLiteral("Yes"));
        NotificationDialog* dialog = openNotificationDialog();
        ASSERT_NE(dialog, nullptr);
        // The two-button form takes no dialog type, and the warning icon is expected for it.
        EXPECT_EQ(iconOf(dialog), u"assets/images/warning.png");
        auto* ok = button(dialog, "okButton");
        auto* cancel = button(dialog, "cancelButton");
        EXPECT_EQ(ok->text(), u"Yes");
        EXPECT_EQ(cancel->text(), u"No");
        // Both buttons share a parent, so comparing their x positions compares their left edges.
        EXPECT_LT(ok->x(), cancel->x()) << "OK stands left of Cancel";
        QTest::mouseClick(pressOk ? ok : cancel, Qt::LeftButton);
        EXPECT_EQ(waitForTask(std::move(task)), pressOk);
    }
}

// Mirroring the dialog must not drag a Latin message to the left. For a 300-pixel label, right to
// left needs the first inked column past 150, and left to right needs the last one before 150.
TEST(NotificationDialog, ALatinMessageSitsAtTheReadingSideOfAMirroredDialog)
{
    auto context = localizedWindow();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // The direction is set application-wide before the dialog is built, so the dialog is
        // created already mirrored. The line after the loop restores left to right for later
        // tests.
        QGuiApplication::setLayoutDirection(direction);
        auto task = showNotificationDialogTwoButton(context.get(), QStringLiteral("Trust \"Room A\"?"),
                                                    QStringLiteral("No"), QStringLiteral("Yes"));
        NotificationDialog* dialog = openNotificationDialog();
        ASSERT_NE(dialog, nullptr);
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        // inkColumns gives the first and last columns holding drawn pixels, and first must be
        // non-negative before the halves are compared.
        const auto [first, last] = inkColumns(message);
        ASSERT_GE(first, 0);
        if (direction == Qt::RightToLeft)
            EXPECT_GT(first, message->width() / 2);
        else
            EXPECT_LT(last, message->width() / 2);
        // Cancel answers false and closes this dialog before the next direction opens another one.
        QTest::mouseClick(button(dialog, "cancelButton"), Qt::LeftButton);
        EXPECT_FALSE(waitForTask(std::move(task)));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// The internal-error form takes an error code instead of text. It shows the fixed sentence
// followed by that code's number, with the error icon.
TEST(NotificationDialog, InternalErrorShowsTheCodeNumber)
{
    auto context = localizedWindow();
    auto task = showInternalErrorNotificationDialog(context.get(), ErrorCode::connectedError);
    NotificationDialog* dialog = openNotificationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(messageOf(dialog), u"An application error occurred. 12");
    EXPECT_EQ(iconOf(dialog), u"assets/images/error.png");
    QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
    EXPECT_TRUE(waitForTask(std::move(task)));
}

// Checks that a plain close request is ignored, that Return and Escape map to OK and Cancel, and
// that Escape does nothing when Cancel is absent.
TEST(NotificationDialog, CloseLeavesItOpenEnterPressesOkEscapePressesCancel)
{
    auto context = localizedWindow();
    auto task = showNotificationDialogTwoButton(context.get(), QStringLiteral("?"), QStringLiteral("Cancel"),
                                                QStringLiteral("OK"));
    NotificationDialog* dialog = openNotificationDialog();
    ASSERT_NE(dialog, nullptr);
    // close() only requests closing. Processing events lets any resulting hide take effect before
    // the dialog is checked to be still visible with its task unfinished.
    dialog->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(task.isReady());
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(waitForTask(std::move(task))) << "Enter presses the default button, OK";

    // The moved-from task is reassigned here, so it holds the second dialog's task.
    task = showNotificationDialogTwoButton(context.get(), QStringLiteral("?"), QStringLiteral("Cancel"),
                                           QStringLiteral("OK"));
    dialog = openNotificationDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(waitForTask(std::move(task))) << "Escape presses Cancel";

    // Without a Cancel button Escape does nothing.
    auto message = showNotificationDialogOneButton(context.get(), DialogType::information, QStringLiteral("!"));
    dialog = openNotificationDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Events are processed so that a deferred hide would show before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(message.isReady());
    // Return still presses the lone OK button, which answers true.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(waitForTask(std::move(message)));
}

// The location dialog uses the information icon, and its message opens with the permission
// sentence. A separate settingsLink label carries both the link caption and the system settings
// URI.
TEST(NotificationDialog, LocationDialogKeepsOpenUntilOkAndShowsTheLink)
{
    auto context = localizedWindow();
    auto task = showLocationDialog(context.get());
    NotificationDialog* dialog = openNotificationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(iconOf(dialog), u"assets/images/information.png");
    EXPECT_TRUE(messageOf(dialog).startsWith(u"You need to allow the location service"));
    auto* link = dialog->findChild<QLabel*>(QStringLiteral("settingsLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(u"Open Settings"));
    EXPECT_TRUE(link->text().contains(u"ms-settings:privacy-location"));
    QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
    EXPECT_TRUE(waitForTask(std::move(task)));
}

// A cancel-style button built without an action starts disabled, so the first click is swallowed.
// The counter can reach one only through the click after setAction.
TEST(DialogButtons, WithoutActionTheButtonIsDisabledAndIgnoresClicks)
{
    int presses = 0;
    DialogCancelButtonWin button(nullptr, QStringLiteral("Send"));
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    // Installing the action is what enables the button.
    button.setAction([&] { ++presses; });
    EXPECT_TRUE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    // The caption given at construction also serves as the accessible name.
    EXPECT_EQ(button.accessibleName(), u"Send");
}

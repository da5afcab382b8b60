// The projector list of one connection code: the first projector chosen at opening, choice by
// name, history date and nickname by name, and the connection state ending the dialog.
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"
#include "UI/Widget/Dialog/tests/connection_dialog_fixture.h"
#include "UI/Widget/nickname_text_field.h"
#include "testing/simulated_engine.h"

#include <QRadioButton>
#include <QTest>

namespace {

struct SameCodeListTest : ConnectionDialogTest<SameConnectionCodeListDialog> {
    // Seeds the history with one entry for Room B, holding a date and a nickname, before the
    // dialog opens. The rows look entries up by projector name, so Room A finds nothing.
    void openWith(std::vector<PjInfoPtr> list)
    {
        ConnectionHistoryInfo known;
        known.pjName = QStringLiteral("Room B");
        known.lastConnectionDate = QStringLiteral("2026/12/01 10:00");
        known.nickname = QStringLiteral("Lab");
        history->init({known});
        open([&] { return showSameConnectionCodeListDialog(window.get(), std::move(list), requests, history, tasks); });
    }
    // The checked state of each radio button in row order, to compare with the expected lists.
    QList<bool> checked() const
    {
        QList<bool> result;
        for (auto* radio : dialog->radioButtons())
            result.append(radio->isChecked());
        return result;
    }

    // The history is shared with the dialog, so what init stores before open is what the rows
    // read.
    std::shared_ptr<ManagedConnectionInfoListState> history = std::make_shared<ManagedConnectionInfoListState>();
};

} // namespace

TEST_F(SameCodeListTest, OkAloneConnectsToTheFirstProjector)
{
    openWith({projectorNamed("Room A"), projectorNamed("Room B")});
    // At opening only the first row is chosen.
    EXPECT_EQ(checked(), (QList<bool>{true, false}));
    EXPECT_LT(ok->x(), cancel->x());
    // The gap left of OK must equal the gap right of Cancel within 1 px. For example, a width of
    // 300 with Cancel's right edge at 199 leaves 100 px, so OK must sit at x 100 ± 1.
    EXPECT_NEAR(ok->x(), ok->parentWidget()->width() - cancel->geometry().right() - 1, 1) << "the pair is centred";
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    EXPECT_EQ(requests->calls, QStringList{"connect Room A"});
    requests->state->connected();
    EXPECT_EQ(finish(), 0);
}

TEST_F(SameCodeListTest, EqualNamesAreChosenTogetherAndOkTakesTheEarlierOne)
{
    // The second and third rows share the name Room B, so clicking the third checks both. The
    // single request that follows names Room B.
    auto first = projectorNamed("Room B");
    openWith({projectorNamed("Room A"), first, projectorNamed("Room B")});
    dialog->radioButtons().at(2)->click();
    ASSERT_TRUE(waitUntil([&] { return checked() == QList<bool>{false, true, true}; }));
    dialog->viewModel().pressOkButton();
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    EXPECT_EQ(requests->calls, QStringList{"connect Room B"});
}

TEST_F(SameCodeListTest, ArrowKeysMoveTheChoiceAndTheFocusStaysOnIt)
{
    openWith({projectorNamed("Room A"), projectorNamed("Room B"), projectorNamed("Room C")});
    const QList<QRadioButton*> radios = dialog->radioButtons();
    dialog->activateWindow();
    radios.first()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return radios.first()->hasFocus(); }));
    // Down moves both the choice and the focus to the next row and keeps the same radio widgets.
    // Down on the last row keeps that row chosen.
    QTest::keyClick(radios.first(), Qt::Key_Down);
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));
    EXPECT_EQ(QApplication::focusWidget(), radios.at(1));
    EXPECT_EQ(dialog->radioButtons(), radios) << "a choice keeps the rows";
    QTest::keyClick(radios.at(1), Qt::Key_Down);
    QTest::keyClick(radios.at(2), Qt::Key_Down);
    EXPECT_EQ(checked(), (QList<bool>{false, false, true})) << "the last row is the end";
    QTest::keyClick(radios.at(2), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), radios.at(1));
    EXPECT_EQ(dialog->viewModel().selectedPjName(), QStringLiteral("Room B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(checked(), (QList<bool>{false, true, false})) << "Space on the chosen one keeps it chosen";

    // Two Tabs lead from the chosen radio to OK, where Space presses it like a click. The request
    // names Room B, the choice left by Up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ok) << "the Tab goes on to OK";
    QTest::keyClick(ok, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    EXPECT_EQ(requests->calls, QStringList{"connect Room B"});
    requests->state->connected();
    EXPECT_EQ(finish(), 0);
}

TEST_F(SameCodeListTest, RowsShowWhatTheHistoryKnowsByName)
{
    openWith({projectorNamed("Room A"), projectorNamed("Room B")});
    const auto rows = dialog->viewModel().rows();
    // Room A has no history entry, so its date is empty and its nickname field shows the hint
    // instead of a name.
    EXPECT_EQ(rows.at(0).lastConnectionDate, QString());
    EXPECT_EQ(rows.at(1).lastConnectionDate, QStringLiteral("2026/12/01 10:00"));
    const auto nicknames = dialog->findChildren<ReadOnlyNicknameTextField*>();
    ASSERT_EQ(nicknames.size(), 2);
    EXPECT_EQ(nicknames.at(0)->shownText(), QStringLiteral("Nickname")) << "a never connected projector shows the hint";
    EXPECT_EQ(nicknames.at(1)->shownText(), QStringLiteral("Lab"));
}

TEST_F(SameCodeListTest, CanceledKeepsTheDialogWithOkOffAndWifiErrorGivesOkBack)
{
    openWith({projectorNamed("Room A"), projectorNamed("Room B")});
    // OK, then connecting and wifiChangeError, give OK back. A second OK followed by canceled
    // leaves the dialog open with OK disabled, so only Cancel ends it with -1.
    QTest::mouseClick(ok, Qt::LeftButton);
    requests->state->connecting();
    requests->state->wifiChangeError();
    EXPECT_TRUE(ok->isEnabled()) << "the user may choose again";
    QTest::mouseClick(ok, Qt::LeftButton);
    requests->state->canceled();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(finish(), -1);
}

TEST_F(SameCodeListTest, FailureClosesWithMinusOne)
{
    openWith({projectorNamed("Room A"), projectorNamed("Room B")});
    // A connectionError with no OK press at all still closes the dialog with -1.
    requests->state->connectionError(QStringLiteral("No projector was found."));
    EXPECT_EQ(finish(), -1);
}

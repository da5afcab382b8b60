// History rows driven by mouse and keyboard against the connection manager over the stand-in
// engine: connect, cancel and disconnect from a row, share on and off, pins up to four, and a
// nickname stored when the field loses the focus.
#include "UI/View/connection_history_list_view.h"
#include "UI/Widget/cross_fade_switcher.h"
#include "UI/Widget/slide_in_effect.h"
#include "UI/Widget/nickname_text_field.h"
#include "UI/Widget/pin_button.h"
#include "UI/Widget/share_screen_button.h"
#include "UI/Widget/waitable_button.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace connection_history_list_view_test {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

QString storedEntry(int index, int id, const QString& name)
{
    return QStringLiteral(
               R"({"index":%1,"pjName":"%3","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.%2","ssid":"AP-%2","uniqInfo":"00-1a-ff-01-02-0%2","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1})")
        .arg(index)
        .arg(id)
        .arg(name);
}

// The view and the background tasks are owned here. Everything else the tests use (start, until,
// state, states, list, manager, historyFile, dialogs, hover) comes from the inherited helpers.
class HistoryListViewTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    // The order of these steps matters. The view goes first, so its rows can start nothing new.
    // The wait then lets every background task end. Only then does the base tearDown drop the
    // shared objects those tasks may still use.
    void TearDown() override
    {
        view.reset();
        until([&] { return tasks->running() == 0; });
        tearDown();
    }

    // Five stored projectors, the first of them on the network.
    void show(const Json& scenario)
    {
        // Builds five records with ids 1 to 5 and names Room A to Room E ('A' + i). Only the
        // projectors listed in the scenario are on the network; the test comment above assumes
        // Room A is one of them.
        QStringList entries;
        for (int i = 0; i < 5; ++i)
            entries.append(storedEntry(i, i + 1, QStringLiteral("Room %1").arg(QChar('A' + i))));
        // The history is written before start(scenario), so the records already exist when the
        // list is first filled.
        historyFile->content = "[" + entries.join(',') + "]";
        start(scenario);
        // The texts are given in HistoryRowTexts order. Several tests later look for them by text,
        // such as the "Nickname" accessible name.
        view = std::make_unique<ProjectorListView>(list, makeRow(),
                                                   HistoryRowTexts{"Connect", "Cancel", "Disconnect", "Connected",
                                                                   "Share", "Stop", "Nickname", "Connecting..."},
                                                   QStringLiteral("History"), window.get());
        view->resize(480, 600);
        window->show();
        // The predicate is never true, so this simply waits the full 300 ms while the window shows
        // and the layouts settle. The result is ignored.
        until([] { return false; }, 300ms);
    }
    ProjectorListView::MakeRow makeRow()
    {
        // Each row gets a view model for its item id. All of them share the same list, state
        // objects, manager requests, dialogs, options, analytics and task runner, so a change made
        // through one row shows up in every other row.
        return [this](int itemId) {
            ConnectionHistoryListItemViewModel::Dependencies deps{list,
                                                                  states().connectionState,
                                                                  states().disconnectButton,
                                                                  states().connectionSharing,
                                                                  ConnectionViewRequests::of(*manager, tasks),
                                                                  manager->connectionHistoryListManager(),
                                                                  dialogs.get(),
                                                                  appOption,
                                                                  analytics,
                                                                  tasks};
            return std::make_unique<ConnectionHistoryListItemViewModel>(itemId, std::move(deps));
        };
    }
    // Rows are looked up by projector name, not by position, because connecting and pinning
    // re-sort the rows. Rows whose view model has no row are skipped. The result is nullptr when
    // no name matches.
    ConnectionHistoryListItem* rowNamed(const QString& name) const
    {
        for (auto* row : view->rows())
            if (row->viewModel().row() && row->viewModel().row()->connectionHistoryInfo.pjName == name)
                return row;
        return nullptr;
    }
    // Members are destroyed in reverse order, so view goes before window. The parent widget never
    // deletes a view that the unique_ptr still owns.
    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::unique_ptr<ProjectorListView> view;
};

TEST_F(HistoryListViewTest, ConnectShareAndDisconnectFromARow)
{
    // Only Room A is on the network, so it is the only row that can connect.
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    ASSERT_NE(row, nullptr);
    // Hovering expands the row, so that its action button and share button are shown.
    hover(row, true);
    ASSERT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    // Waits for two things: the connected state and an enabled Disconnect button. The button is
    // pressed again later, so connected alone is not enough.
    ASSERT_TRUE(until([&] { return state() == Case::connected && states().disconnectButton->state()->enable; }));
    hover(row, false);

    // Connecting re-sorts the list, so the earlier pointer may no longer be Room A's row. The
    // first row is fetched again.
    row = view->rows().first();
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Room A")) << "the connected row comes first";
    EXPECT_TRUE(row->viewModel().isFocused()) << "a connected row stays expanded";
    ASSERT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::disconnect);
    EXPECT_TRUE(row->buttonSlot()->button()->isEnabled());
    ASSERT_TRUE(row->shareButton()->isVisibleTo(row));
    QTest::mouseClick(row->shareButton(), Qt::LeftButton);
    EXPECT_TRUE(states().connectionSharing->state()->isSharingScreen);
    EXPECT_TRUE(row->shareButton()->isSharingScreen());
    QTest::mouseClick(row->shareButton(), Qt::LeftButton);
    EXPECT_FALSE(states().connectionSharing->state()->isSharingScreen);
    // One call per press of the share button: the first turns sharing on and the second turns it
    // off.
    EXPECT_EQ(count("VexaUtils_SetProjectionStatus"), 2);

    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    // The button is disabled right when it is pressed, before the disconnect has finished.
    EXPECT_FALSE(row->buttonSlot()->button()->isEnabled()) << "disabled from the press";
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    // The first row is fetched again here, rather than reusing row, because the list may have
    // changed after disconnecting.
    EXPECT_EQ(view->rows().first()->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
}

TEST_F(HistoryListViewTest, CancelFromARowAndTheSecondPressDoesNothing)
{
    // The 1500 ms callback delay keeps the attempt in connecting long enough to reach the Cancel
    // button.
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    hover(row, true);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return row->viewModel().row()->connectionState == ConnectionListState::connecting; }));
    ASSERT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::cancel);
    // The two clicks come straight after each other. The second one must not start anything new:
    // the run still ends in canceled, and the button goes back to Connect.
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }));
    EXPECT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
}

TEST_F(HistoryListViewTest, PinsUpToFourAndTheFifthIsRefused)
{
    // Set before show, as in the other tests that use the pin button.
    appOption->option.isShowHistory = true;
    show({{"projectors", {lanProjector(1, "Room A")}}});
    // Pins Room A to Room E in turn. The first four pins succeed and the fifth is refused.
    for (int i = 0; i < 5; ++i) {
        ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room %1").arg(QChar('A' + i)));
        hover(row, true);
        ASSERT_TRUE(until([&] { return row->pinButton()->isVisibleTo(row); }));
        QTest::mouseClick(row->pinButton(), Qt::LeftButton);
        // The wait lets the pin settle, since the row may move, before the pointer leaves it.
        until([] { return false; }, 300ms);
        hover(row, false);
    }
    int pinned = 0;
    // Counts pins in the list's data, not in the widgets, so a button that only looks checked
    // would not count.
    for (const auto& row : list->rows())
        pinned += row.connectionHistoryInfo.isPinned ? 1 : 0;
    EXPECT_EQ(pinned, 4);
    // Checks the exact text, including the two sentences joined with no space, and that only one
    // dialog was shown.
    EXPECT_EQ(dialogs->take(),
              QStringList{"DialogType.information: You can pin up to 4 projectors.Unpin a projector and try again."});
}

TEST_F(HistoryListViewTest, NicknameIsStoredWhenTheFieldLosesTheFocus)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room B"));
    hover(row, true);
    QLineEdit* input = row->nickname()->input();
    input->setFocus();
    // The text typed is 17 characters long. The field keeps the first kMaxLength of them, so the
    // stored value, "Seventeen chars!", is 16 characters.
    QTest::keyClicks(input, QStringLiteral("Seventeen chars!!"));
    EXPECT_EQ(input->text().size(), NicknameTextField::kMaxLength);
    // Return commits the edit here. The history file is then polled until the shortened text shows
    // up in it.
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return historyFile->content && historyFile->content->contains("Seventeen chars!"); }));
    // The row is looked up by name again because saving the nickname may rebuild the rows.
    EXPECT_EQ(rowNamed(QStringLiteral("Room B"))->viewModel().row()->connectionHistoryInfo.nickname,
              QStringLiteral("Seventeen chars!"));
}

TEST_F(HistoryListViewTest, ANewRowSlidesInFromOneRowAboveAndTheRowsOnShowDoNot)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    // Rows that exist when the view is built get no effect at all; only rows added later slide in.
    for (auto* row : view->rows())
        EXPECT_EQ(row->graphicsEffect(), nullptr) << "rows present when the list is built appear at once";

    ConnectionHistoryInfo entry;
    entry.pjName = QStringLiteral("Room F");
    // An entry added later goes to the top of the list, where the first row is expected to show
    // it.
    list->addItem(entry);
    ConnectionHistoryListItem* row = view->rows().first();
    ASSERT_EQ(row->nameLabel()->text(), QStringLiteral("Room F"));
    auto* slide = row->findChild<QPropertyAnimation*>(QStringLiteral("slideIn"));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 700);
    auto* effect = qobject_cast<SlideInEffect*>(row->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(slide->startValue().toReal(), 0.0);
    EXPECT_EQ(slide->endValue().toReal(), 1.0);
    // The offset is the row height times (progress − 1). With a height of 60, progress 0 gives −60
    // and progress 0.5 gives −30.
    effect->setProgress(0);
    EXPECT_EQ(effect->offset(), -row->height()) << "from one own height above";
    effect->setProgress(0.5);
    EXPECT_EQ(effect->offset(), -row->height() / 2.0);
    EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::BezierSpline);
    // On a bezier ease, halfway through the time is already about 80% of the way through the
    // distance.
    EXPECT_NEAR(slide->easingCurve().valueForProgress(0.5), 0.8024, 0.01) << "the standard ease";
    EXPECT_EQ(slide->targetObject(), static_cast<QObject*>(effect));
    EXPECT_EQ(view->rows().at(1)->graphicsEffect(), nullptr) << "only the new row moves";
    QElapsedTimer clock;
    // The clock starts after the checks above, so part of the 700 ms has already passed. That is
    // why the lower bound is 600 and not 700.
    clock.start();
    // Animations run on the real clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->graphicsEffect() == nullptr; }, 3000))
        << "the effect goes with the slide";
    EXPECT_GE(clock.elapsed(), 600);
}

TEST_F(HistoryListViewTest, AListShownAgainStillSlidesAfterTheOldViewIsGone)
{
    // The new view is made while the old one still exists. The old one is then dropped, and the
    // new view's first row must still get its own slide-in.
    show({{"projectors", {lanProjector(1, "Room A")}}});
    // The history hidden and shown again: the new view is made before the old one goes.
    auto successor = std::make_unique<ProjectorListView>(
        list, makeRow(),
        HistoryRowTexts{"Connect", "Cancel", "Disconnect", "Connected", "Share", "Stop", "Nickname", "Connecting..."},
        QStringLiteral("History"), window.get());
    successor->resize(480, 600);
    successor->show();
    view.reset();
    ConnectionHistoryInfo entry;
    entry.pjName = QStringLiteral("Room F");
    list->addItem(entry);
    EXPECT_NE(successor->rows().first()->findChild<QPropertyAnimation*>(QStringLiteral("slideIn")), nullptr);
    // The successor is handed back to the fixture, so TearDown drops it in the usual order.
    view = std::move(successor);
}

TEST_F(HistoryListViewTest, TheStatusLineCrossFadesIn100Ms)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room B"));
    // Kept to show later that the child is replaced on each change and never reused.
    QWidget* gap = row->statusSwitch()->child();
    EXPECT_EQ(row->errorLine(), nullptr) << "collapsed: the small gap";
    // Expands and then collapses the row. Each step starts a 100 ms cross fade, and the child
    // shown before the step is the one that leaves.
    for (bool expanded : {true, false}) {
        QWidget* before = row->statusSwitch()->child();
        hover(row, expanded);
        auto* fade = row->statusSwitch()->findChild<QAbstractAnimation*>();
        ASSERT_NE(fade, nullptr) << expanded;
        EXPECT_EQ(fade->duration(), 100);
        EXPECT_EQ(row->statusSwitch()->leavingChild(), before);
        // Once the fade has ended, there is no leaving child, and the error line exists only while
        // the row is expanded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->statusSwitch()->leavingChild() == nullptr; }, 2000));
        EXPECT_EQ(row->errorLine() != nullptr, expanded);
        if (expanded) {
            EXPECT_TRUE(row->statusSwitch()->child()->isAncestorOf(row->errorLine()));
        }
    }
    EXPECT_NE(row->statusSwitch()->child(), gap) << "each change fades to a fresh child";
}

TEST_F(HistoryListViewTest, RowTextsSitAtTheReadingSideWhateverTheirScript)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room B"));
    ASSERT_NE(row, nullptr);
    // Latin texts all: in a mirrored row they sit at the right, beside the pin.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        window->setLayoutDirection(direction);
        QStringList seen;
        // Only visible labels with text are checked. Labels inside the nickname field are skipped
        // because the field places its own hint.
        for (QLabel* label : row->findChildren<QLabel*>()) {
            // The nickname field places its own hint.
            if (label->text().isEmpty() || !label->isVisibleTo(row) ||
                row->findChild<NicknameTextField*>()->isAncestorOf(label))
                continue;
            seen << label->text();
            // inkColumns returns the first and last drawn column. In right to left, the last
            // column must be within 3 pixels of the right edge; in left to right, the first must
            // be within 2 pixels of the left edge.
            const auto [first, last] = inkColumns(label);
            ASSERT_GE(first, 0) << label->text().toStdString();
            if (direction == Qt::RightToLeft)
                EXPECT_GE(last, label->width() - 3) << label->text().toStdString();
            else
                EXPECT_LE(first, 2) << label->text().toStdString();
        }
        // Makes sure the name and the date were among the labels checked, so the loop did not pass
        // on an empty set.
        EXPECT_TRUE(seen.contains(QStringLiteral("Room B")) && seen.contains(QStringLiteral("12/13 09:00")))
            << seen.join(", ").toStdString();
    }
}

// The rows of the picture that hold the error line's ink: first and last, or -1.
std::pair<int, int> errorInkRows(const QImage& picture)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A pixel counts as ink only when its red is more than 40 above both its green and its
            // blue. For example, (200, 120, 120) counts and (200, 170, 120) does not. One such
            // pixel is enough for a row, so the scan moves on to the next row.
            if (c.red() - c.blue() > 40 && c.red() - c.green() > 40) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    // The pair is (-1, -1) when no row has ink.
    return {first, last};
}

TEST_F(HistoryListViewTest, TheLeavingStatusLineFadesAtItsOwnHeight)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room B"));
    // A failed status with a message gives the expanded row an error line to draw.
    list->changeStatus(row->viewModel().itemId(), ConnectionListState::connectionFailed,
                       QStringLiteral("No projector was found."));
    hover(row, true);
    // Expanded, with the layouts settled at the line's height.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        CrossFadeSwitcher* status = row->statusSwitch();
        // The wait needs all of these: no fade running, the error line shown, and the switcher at
        // the height its layout asks for. Only then are the grabbed pixels a stable reference.
        return !status->fade() && row->errorLine() && row->errorLine()->isVisible() &&
               status->height() == status->heightForWidth(status->width());
    }));
    const QWidget* line = row->statusSwitch()->child();
    const int ownHeight = line->height();
    const auto [top, bottom] = errorInkRows(row->statusSwitch()->grab().toImage());
    ASSERT_GE(top, 0) << "the error line is drawn";
    // More than 5 rows of ink, so the halfway check below means something.
    ASSERT_GT(bottom - top, 5);

    hover(row, false);
    QVariantAnimation* fade = row->statusSwitch()->fade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(row->statusSwitch()->leavingChild(), line);
    // Early in the fade, with the layouts settled: the switcher is still almost as high as
    // the line, which shows all but its last rows, neither squeezed nor moved.
    fade->pause();
    fade->setCurrentTime(10);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(line->height(), ownHeight) << "the leaving line keeps its height";
    const QImage fading = row->statusSwitch()->grab().toImage();
    const auto [fadingTop, fadingBottom] = errorInkRows(fading);
    EXPECT_EQ(fadingTop, top);
    // The top of the ink stays where it was, and the bottom is cut only by the switcher's current
    // height, which shows that the line is clipped rather than squeezed.
    EXPECT_EQ(fadingBottom, std::min(bottom, fading.height() - 1));
    EXPECT_GT(fadingBottom - fadingTop, (bottom - top) / 2);
    fade->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->statusSwitch()->leavingChild() == nullptr; }));
    EXPECT_EQ(row->errorLine(), nullptr);
}

TEST_F(HistoryListViewTest, ANicknameUnderEditSurvivesEveryRowChangeAndKeepsItsRowExpanded)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    // The four states a row can end in. Each is applied to another row first and then to the row
    // being edited.
    const ConnectionListState arrivals[] = {ConnectionListState::disconnected, ConnectionListState::canceled,
                                            ConnectionListState::connectionFailed, ConnectionListState::pjNotFound};
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room B"));
    const int other = rowNamed(QStringLiteral("Room C"))->viewModel().itemId();
    hover(row, true);
    QLineEdit* input = row->nickname()->input();
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Lab"));
    hover(row, false);
    // The pointer has left, but the field still has the focus, so the row stays expanded.
    ASSERT_TRUE(row->viewModel().isFocused());
    for (ConnectionListState arrival : arrivals) {
        list->changeStatus(other, arrival, QStringLiteral("failed"));
        list->changeStatus(row->viewModel().itemId(), arrival, QStringLiteral("failed"));
        QCoreApplication::processEvents();
        EXPECT_EQ(input->text(), QStringLiteral("Lab")) << int(arrival) << ": the typed text stays";
        EXPECT_TRUE(row->viewModel().isFocused()) << int(arrival) << ": the row being renamed stays expanded";
    }
    // Losing the focus stores "Lab", and the row then collapses because the pointer is elsewhere.
    input->clearFocus();
    ASSERT_TRUE(until([&] { return historyFile->content && historyFile->content->contains("Lab"); }));
    EXPECT_FALSE(row->viewModel().isFocused()) << "the focus gone with the pointer elsewhere: it collapses";
}

TEST_F(HistoryListViewTest, KeysAloneReachPinNicknameConnectAndCancelOfARow)
{
    appOption->option.isShowHistory = true;
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    window->activateWindow();
    // Tab focus on the row expands it just as hovering does, and it gives the row its projector
    // name as the accessible name.
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(until([&] { return row->hasFocus(); }));
    EXPECT_TRUE(row->viewModel().isFocused()) << "the focus expands the row as the pointer does";
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Room A"));

    // Each Tab is sent to whatever widget has the focus at that moment, so the helper follows the
    // focus as it moves.
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    tab();
    ASSERT_EQ(QApplication::focusWidget(), row->pinButton());
    EXPECT_EQ(row->pinButton()->accessibleName(), QStringLiteral("Pin"));
    EXPECT_FALSE(row->pinButton()->isChecked());
    QTest::keyClick(row->pinButton(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return row->viewModel().isPinned(); }));
    EXPECT_TRUE(row->pinButton()->isChecked()) << "the pinned state is told";

    // Looked up again because pinning can re-sort and rebuild the rows. The focus is then placed
    // back on the pin before moving on.
    row = rowNamed(QStringLiteral("Room A"));
    row->pinButton()->setFocus(Qt::TabFocusReason);
    tab();
    ASSERT_EQ(QApplication::focusWidget(), row->nickname()->input());
    EXPECT_EQ(row->nickname()->input()->accessibleName(), QStringLiteral("Nickname"));
    tab();
    ASSERT_EQ(QApplication::focusWidget(), row->buttonSlot()->button());
    ASSERT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
    // Space starts connecting. The 1500 ms delay keeps the attempt running long enough for the
    // Cancel step.
    QTest::keyClick(row->buttonSlot()->button(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return row->buttonSlot()->button()->kind() == WaitableButton::Kind::cancel; }));
    ASSERT_EQ(QApplication::focusWidget(), row->buttonSlot()->button()) << "Cancel takes the focus from Connect";
    // Cancel may show up disabled at first, so the test waits until it can be pressed.
    ASSERT_TRUE(until([&] { return row->buttonSlot()->button()->isEnabled(); }));
    QTest::keyClick(row->buttonSlot()->button(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }));
}

TEST_F(HistoryListViewTest, TheFocusFollowsItsProjectorWhenTheListReSorts)
{
    appOption->option.isShowHistory = true;
    // Only Room C is on the network, so it is the only row that can connect here.
    show({{"projectors", {lanProjector(3, "Room C")}}, {"callbackDelayMs", 1500}});
    window->activateWindow();
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room C"));
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row->pinButton());
    // Walks up from the focused widget to its row and returns that row's projector name, or an
    // empty string when the focus is outside every row.
    const auto focusedRow = [] {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* found = qobject_cast<ConnectionHistoryListItem*>(w))
                return found->viewModel().row()->connectionHistoryInfo.pjName;
        return QString();
    };

    // The pin moves the row to the top; a second Space unpins the same projector.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return view->rows().first()->nameLabel()->text() == QStringLiteral("Room C"); }));
    // The focus moves with Room C's pin button to the top of the list, and does not stay at the
    // old position.
    EXPECT_EQ(QApplication::focusWidget(), rowNamed(QStringLiteral("Room C"))->pinButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return !rowNamed(QStringLiteral("Room C"))->viewModel().isPinned(); }));
    // Room A now sits where Room C was. Checking it shows that the second Space went to Room C and
    // not to whatever row is at that spot.
    EXPECT_FALSE(rowNamed(QStringLiteral("Room A"))->viewModel().isPinned()) << "not the projector now at the top";
    EXPECT_EQ(focusedRow(), QStringLiteral("Room C"));

    // Connecting moves it to the top as well.
    row = rowNamed(QStringLiteral("Room C"));
    row->buttonSlot()->button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return view->rows().first()->nameLabel()->text() == QStringLiteral("Room C"); }));
    EXPECT_EQ(focusedRow(), QStringLiteral("Room C"));
    // Every other row must have collapsed, including the one that took Room C's old place.
    for (auto* place : view->rows()) {
        if (place->viewModel().row()->connectionHistoryInfo.pjName != QStringLiteral("Room C")) {
            EXPECT_FALSE(place->viewModel().isFocused()) << "the place the focus left collapses";
        }
    }
}

TEST_F(HistoryListViewTest, AClickedPinOrConnectLeavesTheRowToCollapseWithThePointer)
{
    appOption->option.isShowHistory = true;
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    hover(row, true);
    ASSERT_TRUE(until([&] { return row->pinButton()->isVisibleTo(row); }));
    QTest::mouseClick(row->pinButton(), Qt::LeftButton);
    // Looked up by name because the pin moves the row.
    ASSERT_TRUE(until([&] { return rowNamed(QStringLiteral("Room A"))->viewModel().isPinned(); }));
    row = rowNamed(QStringLiteral("Room A"));
    hover(row, false);
    // The pin press itself does not keep the row open; moving the pointer away collapses it.
    EXPECT_FALSE(row->viewModel().isFocused()) << "after a pin";

    // Room B is not on the network: its attempt ends with an error in the row.
    row = rowNamed(QStringLiteral("Room B"));
    hover(row, true);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    hover(row, false);
    ASSERT_TRUE(until([&] {
        const auto found = rowNamed(QStringLiteral("Room B"))->viewModel().row();
        // Waits until both the row and the manager have left connecting, that is, until the failed
        // attempt has ended.
        return found->connectionState != ConnectionListState::connecting && state() != Case::connecting;
    }));
    EXPECT_TRUE(until([&] { return !rowNamed(QStringLiteral("Room B"))->viewModel().isFocused(); })) << "after Connect";
}

} // namespace connection_history_list_view_test

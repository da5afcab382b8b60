// The connection code box driven by keyboard and mouse against the connection manager over the
// stand-in engine: connect, cancel during the search, one request per double click, and the
// box's expansion and field following the connection states.
#include "Model/Driver/qt_window_driver.h"
#include "UI/View/connection_code_view.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/cross_fade_switcher.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/waitable_button.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

class ConnectionCodeViewTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    // Runs the road's own set-up before each test.
    void SetUp() override { setUp(); }
    void TearDown() override
    {
        // The view goes first, then every background task is allowed to finish, so none is still
        // running when the road's tear-down runs.
        view.reset();
        until([&] { return tasks->running() == 0; });
        tearDown();
    }

    // The view in the window, which is not shown yet.
    void make(const Json& scenario, bool historyVisible = false)
    {
        start(scenario);
        // History visibility is set before the view model is built, so the view starts in that
        // mode.
        if (historyVisible)
            states().visiblePjHistory->show();
        ConnectionCodeViewModel::States viewStates{states().connectionState, states().connectionMethod,
                                                   states().connectionStandby, states().visiblePjHistory};
        // Requests go to the road's manager through the shared tasks. The lock check is a lambda
        // that reads lockShown on each call, so a test can change it after the view exists.
        auto model = std::make_unique<ConnectionCodeViewModel>(viewStates, ConnectionViewRequests::of(*manager, tasks),
                                                               analytics, [this] { return lockShown; });
        view = std::make_unique<ConnectionCodeView>(std::move(model), window.get(), window.get());
        view->resize(480, 160);
    }
    void show(const Json& scenario, bool historyVisible = false)
    {
        make(scenario, historyVisible);
        window->show();
        // The field gets focus only after the first frame, so the wait is needed rather than an
        // immediate check.
        ASSERT_TRUE(until([&] { return input()->hasFocus(); })) << "the field takes the focus after the first frame";
    }
    SegmentField* input() const { return view->field()->input(); }
    WaitableButton* button() const { return view->buttonSlot()->button(); }
    // Counts engine search calls recorded by the road; a single connect attempt adds one.
    int searches() const { return count("VexaUtils_StartAutoSearch"); }
    // Sends enter and leave straight to the view, so expansion does not depend on where the real
    // cursor is.
    void pointer(QEvent::Type type)
    {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(view.get(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(view.get(), &leave);
        }
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::unique_ptr<ConnectionCodeView> view;
    // Read through the model's lock predicate at the moment it is asked.
    bool lockShown = false;
};

} // namespace

TEST_F(ConnectionCodeViewTest, TypedCodeAndConnectConnectsAndEmptiesTheField)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    // Letters and the dot are dropped, leaving "1234".
    QTest::keyClicks(input(), QStringLiteral("12a3.4"));
    EXPECT_EQ(input()->text(), QStringLiteral("1234")) << "only digits";
    // Backspace leaves "123"; three digits are not enough to connect.
    QTest::keyClick(input(), Qt::Key_Backspace);
    EXPECT_FALSE(button()->isEnabled()) << "three digits";
    // Ctrl+A selects the whole text, so the next keys replace it.
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input(), codeOf("Room A"));
    ASSERT_EQ(input()->text(), codeOf("Room A"));
    EXPECT_TRUE(button()->isEnabled());
    // A double click followed by one more click must still produce exactly one search.
    QTest::mouseDClick(button(), Qt::LeftButton);
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    EXPECT_EQ(searches(), 1) << "a double click issues one request";
    EXPECT_EQ(analyticsUseCase->named("ButtonConnect").size() + analyticsUseCase->named("Connect").size(), 0u)
        << "consent is off in this road";
    EXPECT_EQ(input()->text(), QString());
    EXPECT_FALSE(view->viewModel().isExpanded());
    EXPECT_FALSE(input()->hasFocus());
}

TEST_F(ConnectionCodeViewTest, EnterStartsAtOnceOnlyWithFourOrSixDigits)
{
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 300}});
    QTest::keyClicks(input(), QStringLiteral("12345"));
    QTest::keyClick(input(), Qt::Key_Return);
    // The predicate is always false; the call only lets 500 ms pass for any delayed search to show
    // up.
    until([] { return false; }, 500ms);
    EXPECT_EQ(searches(), 0);
    EXPECT_TRUE(input()->hasFocus());
    QTest::keyClicks(input(), QStringLiteral("67"));
    // Only "6" of "67" is kept, because the field stops at six digits.
    EXPECT_EQ(input()->text(), QStringLiteral("123456")) << "a seventh digit is refused";
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return searches() == 1; }));
}

TEST_F(ConnectionCodeViewTest, CancelDuringTheSearchCancelsAndBringsConnectBackWithTheCode)
{
    // The 1500 ms callback delay keeps the search running long enough to cancel it.
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}});
    QTest::keyClicks(input(), codeOf("Room A"));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connecting; }));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::cancel);
    EXPECT_TRUE(view->progressLine()->isVisibleTo(view.get()));
    QTest::mouseClick(button(), Qt::LeftButton);
    // Either state is accepted, because canceling may already have passed by the time the check
    // runs.
    ASSERT_TRUE(until([&] { return state() == Case::canceling || state() == Case::canceled; }));
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }, 10min));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::connect);
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(input()->text(), codeOf("Room A"));
}

TEST_F(ConnectionCodeViewTest, WrongCodeEmptiesTheFieldAndShowsTheMessage)
{
    show({{"projectors", {lanProjector(1, "Room A")}}}, true);
    // The pointer enters first, so the box is expanded when the error arrives.
    pointer(QEvent::Enter);
    QTest::keyClicks(input(), QStringLiteral("0000"));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connectionCodeError; }));
    EXPECT_EQ(input()->text(), QString());
    EXPECT_TRUE(view->field()->isHintVisible());
    EXPECT_TRUE(view->viewModel().isExpanded());
    EXPECT_TRUE(view->errorLine()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->errorLine()->text().startsWith(QStringLiteral("Connection code error.")));
    EXPECT_TRUE(input()->hasFocus());
}

TEST_F(ConnectionCodeViewTest, WithTheHistoryShownThePointerExpandsAndCollapsesUnlessACodeConnectionRuns)
{
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}}, true);
    pointer(QEvent::Leave);
    EXPECT_FALSE(view->viewModel().isExpanded());
    EXPECT_FALSE(input()->hasFocus());
    pointer(QEvent::Enter);
    EXPECT_TRUE(view->viewModel().isExpanded());
    ASSERT_TRUE(until([&] { return input()->hasFocus(); }));
    QTest::keyClicks(input(), codeOf("Room A"));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connecting; }));
    // Leaving during a code connection keeps the box expanded.
    pointer(QEvent::Leave);
    EXPECT_TRUE(view->viewModel().isExpanded()) << "the Cancel button stays reachable";
    EXPECT_TRUE(button()->isVisibleTo(view.get()));
}

TEST_F(ConnectionCodeViewTest, WithTheHistoryShownTheFocusExpandsTheBoxSoEnterShowsTheProgressAndCancel)
{
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}}, true);
    pointer(QEvent::Leave);
    ASSERT_FALSE(view->viewModel().isExpanded());
    // The keyboard's road in: Tab, not the pointer.
    input()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(until([&] { return input()->hasFocus(); }));
    EXPECT_TRUE(view->viewModel().isExpanded());
    QTest::keyClicks(input(), codeOf("Room A"));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connecting; }));
    EXPECT_TRUE(view->viewModel().isExpanded());
    EXPECT_TRUE(view->progressLine()->isVisibleTo(view.get()));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::cancel);
    EXPECT_TRUE(button()->isVisibleTo(view.get()));
}

TEST_F(ConnectionCodeViewTest, WhileLockedAWrongCodeLeavesTheFieldWithoutFocus)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    QTest::keyClicks(input(), QStringLiteral("0000"));
    // Set after typing but before Enter, so the model sees the lock at the moment the error
    // arrives.
    lockShown = true;
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connectionCodeError; }));
    EXPECT_TRUE(view->viewModel().isExpanded());
    EXPECT_FALSE(input()->hasFocus());
}

TEST_F(ConnectionCodeViewTest, ConnectionByAnotherMethodCollapsesWithoutClearingTheField)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    // A partial code that must survive a connection made by IP address.
    QTest::keyClicks(input(), QStringLiteral("98"));
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    EXPECT_FALSE(view->viewModel().isExpanded());
    EXPECT_EQ(input()->text(), QStringLiteral("98"));
}

// The heading, the button slot and the status line fade out together when the box collapses
// and back in when it expands.
TEST_F(ConnectionCodeViewTest, ExpandingAndCollapsingCrossFadeInAHundredMilliseconds)
{
    show({{"projectors", {lanProjector(1, "Room A")}}}, true);
    // Waits for the initial fade, so the starting children are settled before comparison.
    ASSERT_TRUE(until([&] { return view->headingSwitcher()->fade() == nullptr; }));
    const QList<CrossFadeSwitcher*> parts{view->headingSwitcher(), view->buttonSwitcher(), view->statusSwitcher()};
    // Paired by index with the switchers above.
    const QList<QWidget*> expandedLook{view->heading(), view->buttonSlot(), view->errorLine()->parentWidget()};
    for (int i = 0; i < parts.size(); ++i)
        EXPECT_EQ(parts[i]->child(), expandedLook[i]);

    // Recorded while expanded, to compare against the collapsed height and then the restored one.
    const int expandedHeight = view->sizeHint().height();
    pointer(QEvent::Leave);
    for (int i = 0; i < parts.size(); ++i) {
        ASSERT_NE(parts[i]->fade(), nullptr) << i;
        EXPECT_EQ(parts[i]->fade()->duration(), ConnectionCodeView::kExpandFadeMs);
        EXPECT_EQ(ConnectionCodeView::kExpandFadeMs, 100);
        EXPECT_EQ(parts[i]->leavingChild(), expandedLook[i]) << "still fading out";
    }
    // The heading's fade ends with the others, since all three use the same duration.
    ASSERT_TRUE(until([&] { return view->headingSwitcher()->fade() == nullptr; }));
    for (int i = 0; i < parts.size(); ++i) {
        EXPECT_FALSE(expandedLook[i]->isVisibleTo(view.get())) << i;
        EXPECT_NE(parts[i]->child(), expandedLook[i]);
    }
    EXPECT_LT(view->sizeHint().height(), expandedHeight - 20) << "a small gap stands for the heading";

    pointer(QEvent::Enter);
    ASSERT_TRUE(until([&] { return view->buttonSwitcher()->fade() == nullptr; }));
    EXPECT_TRUE(view->heading()->isVisibleTo(view.get()));
    EXPECT_TRUE(button()->isVisibleTo(view.get()));
    EXPECT_EQ(view->sizeHint().height(), expandedHeight);
}

// Typing goes to the code field without a click: when the window first shows the main page
// after the first-run pages, and when it comes back from the tray.
TEST_F(ConnectionCodeViewTest, FieldHasTheFocusWhenTheWindowShowsAfterTheWizardAndFromTheTray)
{
    QtWindowDriver driver([this] { return window.get(); }, nullptr);
    // Stands for the wizard's last page holding the focus before it goes.
    auto* finish = new QPushButton(QStringLiteral("Finish"), window.get());
    driver.show();
    finish->setFocus();
    ASSERT_TRUE(until([&] { return finish->hasFocus(); }));
    driver.hide();
    delete finish;
    make({{"projectors", {lanProjector(1, "Room A")}}});
    // Moved away from the pointer so that only window activation can give the field focus.
    view->move(0, 300); // away from the pointer, whose entering would also focus the field
    view->show();       // as the body's layout shows its page, while the window is still hidden
    driver.show();
    // The system activates the window it brings up (the offscreen platform does so only once).
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(until([&] { return input()->hasFocus(); })) << "after the wizard";
    // Types into whatever holds focus, which proves the keys reach the field without a click.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    EXPECT_EQ(input()->text(), QStringLiteral("12"));

    // Back to the tray with the focus elsewhere, then brought up again; the stand-in engine's
    // start-up states have all arrived by then.
    until([] { return false; }, 3s);
    // Takes the focus away from the field before the window goes to the tray.
    auto* other = new QPushButton(QStringLiteral("other"), window.get());
    other->show();
    other->setFocus();
    ASSERT_TRUE(until([&] { return other->hasFocus(); }));
    driver.hide();
    driver.restore();
    driver.show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(until([&] { return input()->hasFocus(); })) << "out of the tray";
}

// Right to left, the box is mirrored but the code still reads left to right in its field.
TEST_F(ConnectionCodeViewTest, RightToLeftMirrorsTheBoxButNotTheCode)
{
    // Set before the view is built, so the view inherits right to left.
    window->setLayoutDirection(Qt::RightToLeft);
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ASSERT_TRUE(until([&] { return view->buttonSwitcher()->fade() == nullptr; }));
    // Flushes pending layout requests so the positions read below are current.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int buttonX = view->buttonSwitcher()->mapTo(view.get(), QPoint()).x();
    const int fieldX = view->field()->mapTo(view.get(), QPoint()).x();
    EXPECT_LT(buttonX, fieldX) << "Connect at the left of the field";
    EXPECT_EQ(input()->layoutDirection(), Qt::LeftToRight);
    QTest::keyClicks(input(), QStringLiteral("1234"));
    // With the cursor after "1234" still in the left half, the digits must start at the left edge.
    EXPECT_LT(input()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), input()->width() / 2)
        << "the digits start at the left";
}

// The connection code box driven by keyboard and mouse against the connection manager over the
// stand-in engine: connect, cancel during the search, one request per double click, and the
// box's expansion and field following the connection states.
#include "UI/View/connection_code_view.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/waitable_button.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QLabel>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

class ConnectionCodeViewTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override
    {
        view.reset();
        until([&] { return tasks->running() == 0; });
        tearDown();
    }

    void show(const Json& scenario, bool historyVisible = false)
    {
        start(scenario);
        if (historyVisible)
            states().visiblePjHistory->show();
        ConnectionCodeViewModel::States viewStates {states().connectionState, states().connectionMethod,
                                                    states().connectionStandby, states().visiblePjHistory};
        auto model = std::make_unique<ConnectionCodeViewModel>(
            viewStates, ConnectionViewRequests::of(*manager, tasks), analytics, [this] { return lockShown; });
        view = std::make_unique<ConnectionCodeView>(std::move(model), window.get(), window.get());
        view->resize(480, 160);
        window->show();
        ASSERT_TRUE(until([&] { return input()->hasFocus(); })) << "the field takes the focus after the first frame";
    }
    SegmentField* input() const { return view->field()->input(); }
    WaitableButton* button() const { return view->buttonSlot()->button(); }
    int searches() const { return count("VexaUtils_StartAutoSearch"); }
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
    bool lockShown = false;
};

} // namespace

TEST_F(ConnectionCodeViewTest, TypedCodeAndConnectConnectsAndEmptiesTheField)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    QTest::keyClicks(input(), QStringLiteral("12a3.4"));
    EXPECT_EQ(input()->text(), QStringLiteral("1234")) << "only digits";
    QTest::keyClick(input(), Qt::Key_Backspace);
    EXPECT_FALSE(button()->isEnabled()) << "three digits";
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input(), codeOf("Room A"));
    ASSERT_EQ(input()->text(), codeOf("Room A"));
    EXPECT_TRUE(button()->isEnabled());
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
    until([] { return false; }, 500ms);
    EXPECT_EQ(searches(), 0);
    EXPECT_TRUE(input()->hasFocus());
    QTest::keyClicks(input(), QStringLiteral("67"));
    EXPECT_EQ(input()->text(), QStringLiteral("123456")) << "a seventh digit is refused";
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return searches() == 1; }));
}

TEST_F(ConnectionCodeViewTest, CancelDuringTheSearchCancelsAndBringsConnectBackWithTheCode)
{
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}});
    QTest::keyClicks(input(), codeOf("Room A"));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connecting; }));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::cancel);
    EXPECT_TRUE(view->progressLine()->isVisibleTo(view.get()));
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::canceling || state() == Case::canceled; }));
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }, 10min));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::connect);
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(input()->text(), codeOf("Room A"));
}

TEST_F(ConnectionCodeViewTest, WrongCodeEmptiesTheFieldAndShowsTheMessage)
{
    show({{"projectors", {lanProjector(1, "Room A")}}}, true);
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
    pointer(QEvent::Leave);
    EXPECT_TRUE(view->viewModel().isExpanded()) << "the Cancel button stays reachable";
    EXPECT_TRUE(button()->isVisibleTo(view.get()));
}

TEST_F(ConnectionCodeViewTest, WhileLockedAWrongCodeLeavesTheFieldWithoutFocus)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    QTest::keyClicks(input(), QStringLiteral("0000"));
    lockShown = true;
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return state() == Case::connectionCodeError; }));
    EXPECT_TRUE(view->viewModel().isExpanded());
    EXPECT_FALSE(input()->hasFocus());
}

TEST_F(ConnectionCodeViewTest, ConnectionByAnotherMethodCollapsesWithoutClearingTheField)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    QTest::keyClicks(input(), QStringLiteral("98"));
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("10.0.0.1")));
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    EXPECT_FALSE(view->viewModel().isExpanded());
    EXPECT_EQ(input()->text(), QStringLiteral("98"));
}

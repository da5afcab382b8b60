// The IP-address page driven by keyboard and mouse against the connection manager over the
// stand-in engine: the fields' focus and caret rules, the address check, cancel, and the page
// leaving by itself once connected.
#include "UI/View/another_connection_view.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/ip_address_tab.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/waitable_button.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

// SetUp starts the connection manager road with one LAN projector and a 1500 ms callback delay,
// builds the IP address tab's view model and the page, and waits for the first field to take the
// focus.
class AnotherConnectionViewTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override
    {
        setUp();
        start({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}});
        IpAddressTabViewModel::States tabStates{states().connectionState, states().connectionMethod,
                                                states().connectionStandby};
        auto model = std::make_unique<IpAddressTabViewModel>(tabStates, ConnectionViewRequests::of(*manager, tasks),
                                                             analytics, QStringLiteral("IP address is invalid."));
        view = std::make_unique<AnotherConnectionView>(
            std::move(model), analytics, [this] { ++backs; }, window.get(), window.get());
        view->resize(480, 520);
        window->show();
        ASSERT_TRUE(until([&] { return field(0)->hasFocus(); }));
    }
    void TearDown() override
    {
        // The view goes first, then the background tasks are given time to finish, and only then
        // is the road torn down.
        view.reset();
        until([&] { return tasks->running() == 0; });
        tearDown();
    }
    SegmentField* field(int i) const { return view->tab()->field(i); }
    WaitableButton* button() const { return view->tab()->buttonSlot()->button(); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    void type(const QString& text)
    {
        // Each character is a separate key click on whichever widget has the focus at that moment,
        // so typing follows the focus as it moves between fields.
        for (QChar c : text)
            QTest::keyClicks(focused(), QString(c));
    }
    QString address() const
    {
        // Joins the four fields with dots; with all fields empty the result is three bare dots.
        return field(0)->text() + "." + field(1)->text() + "." + field(2)->text() + "." + field(3)->text();
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::unique_ptr<AnotherConnectionView> view;
    int backs = 0;
};

} // namespace

TEST_F(AnotherConnectionViewTest, TypingMovesOnAfterThreeDigitsOrADot)
{
    // Three digits fill a part and move on. A shorter part such as 0 keeps the focus until a dot
    // ends it, and the letter leaves no trace.
    type(QStringLiteral("192"));
    EXPECT_EQ(focused(), field(1));
    type(QStringLiteral("168"));
    EXPECT_EQ(focused(), field(2));
    type(QStringLiteral("0"));
    EXPECT_EQ(focused(), field(2));
    type(QStringLiteral("x."));
    EXPECT_EQ(field(2)->text(), QStringLiteral("0")) << "the dot ends the part and is removed";
    EXPECT_EQ(focused(), field(3));
    EXPECT_FALSE(button()->isEnabled());
    type(QStringLiteral("1"));
    EXPECT_TRUE(button()->isEnabled()) << "with the first character of field 4";
    // The trailing dot in the last field leaves 10 as typed, giving 192.168.0.10.
    type(QStringLiteral("0."));
    EXPECT_EQ(address(), QStringLiteral("192.168.0.10"));
}

TEST_F(AnotherConnectionViewTest, FirstTwoOctetsNeedTwoCharactersAndTheAddressGoesAsTyped)
{
    // The address is typed in full, but the single-character second part keeps Connect disabled.
    type(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(address(), QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(button()->isEnabled());
    QTest::keyClick(focused(), Qt::Key_Return);
    // The condition never holds, so this waits the full 300 ms to give a wrongly sent search time
    // to appear.
    until([] { return false; }, 300ms);
    EXPECT_EQ(count("VexaUtils_StartManualSearch"), 0) << "Enter does nothing while Connect is disabled";
    field(1)->setFocus();
    field(1)->setText(QStringLiteral("00"));
    EXPECT_TRUE(button()->isEnabled());
    QTest::keyClick(field(3), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return count("VexaUtils_StartManualSearch") == 1; }));
    EXPECT_EQ(engine.entriesOf("VexaUtils_StartManualSearch").front().dump().find("10.00.0.1") != std::string::npos,
              true);
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::cancel);
    EXPECT_TRUE(view->tab()->connectingLine()->isVisibleTo(view.get()));
    // The attempt ends in a connection error, and Connect comes back in place of Cancel.
    ASSERT_TRUE(until([&] { return state() == Case::connectionError; }));
    EXPECT_EQ(view->tab()->errorLine()->text(), QStringLiteral("No projector was found."));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::connect);
}

TEST_F(AnotherConnectionViewTest, AnAddressPartAbove255IsRefusedWithoutAConnection)
{
    // A failed code search runs first. The following check shows that the error for a bad address
    // is still the IP address message.
    drive(manager->startConnectionCodeSearch(QStringLiteral("0000")));
    ASSERT_TRUE(until([&] { return state() == Case::connectionCodeError; }));
    // The first part, 300, is above 255, so clicking Connect gives an error state without any
    // search.
    type(QStringLiteral("300.01.11.1"));
    ASSERT_EQ(address(), QStringLiteral("300.01.11.1"));
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::ipAddressConnectionError; }));
    EXPECT_EQ(count("VexaUtils_StartManualSearch"), 0);
    EXPECT_EQ(view->tab()->errorLine()->text(), QStringLiteral("IP address is invalid."))
        << "whatever method the last attempt used";
}

TEST_F(AnotherConnectionViewTest, BackspaceAndArrowsCrossBetweenFields)
{
    // The fields now hold 192, 16 and 1, with the focus in the third.
    type(QStringLiteral("192.16.1"));
    ASSERT_EQ(focused(), field(2));
    field(2)->setCursorPosition(0);
    // Backspace at the start of a field moves to the previous one and deletes its last character,
    // so 16 becomes 1.
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), field(1));
    EXPECT_EQ(field(1)->text(), QStringLiteral("1")) << "the last character of field 2 is deleted";
    EXPECT_EQ(field(2)->text(), QStringLiteral("1"));
    // Right at the end of a field moves into the next field, with the caret at that field's end.
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), field(2));
    EXPECT_EQ(field(2)->cursorPosition(), 1) << "caret at the end of the next field";
    field(0)->setFocus();
    field(0)->setCursorPosition(0);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), field(0));
    EXPECT_EQ(field(0)->text(), QStringLiteral("192")) << "nothing before field 1";
    // 255 gives the third field room, so Left there moves the caret inside it before any move to
    // another field.
    field(2)->setText(QStringLiteral("255"));
    field(1)->setFocus();
    field(1)->setCursorPosition(1);
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), field(2));
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), field(2)) << "the caret moves inside a field first";
}

TEST_F(AnotherConnectionViewTest, PastedAddressIsSplitOnceOverTheFieldsOrRefusedWhole)
{
    struct Case {
        int into;
        QString pasted;
        QString address;
        int focus;
    };
    // Pasting fills fields from the one pasted into onward. Pasting 168.0.1 into the second field
    // gives .168.0.1, and 172.16 leaves the focus in the second field. Surrounding whitespace is
    // trimmed.
    const Case cases[] = {
        {0, QStringLiteral("1.2.3.4"), QStringLiteral("1.2.3.4"), 3},
        {0, QStringLiteral("8.8.8.8"), QStringLiteral("8.8.8.8"), 3},
        {0, QStringLiteral("1.22.3.4"), QStringLiteral("1.22.3.4"), 3},
        {0, QStringLiteral("192.168.10.20"), QStringLiteral("192.168.10.20"), 3},
        {0, QStringLiteral("  10.0.100.7 \n"), QStringLiteral("10.0.100.7"), 3},
        {0, QStringLiteral("10.1.2."), QStringLiteral("10.1.2."), 3},
        {0, QStringLiteral("1.2.3.4."), QStringLiteral("1.2.3.4"), 3},
        {1, QStringLiteral("168.0.1"), QStringLiteral(".168.0.1"), 3},
        {0, QStringLiteral("172.16"), QStringLiteral("172.16.."), 1},
        {0, QStringLiteral("\uff11\uff10\uff0e\uff10\uff0e\uff10\uff0e\uff11"), QStringLiteral("10.0.0.1"), 3},
        // No address: refused whole, rather than becoming another address.
        {0, QStringLiteral("1.2.3.4.5"), QStringLiteral("..."), 0},
        {2, QStringLiteral("1.2.3"), QStringLiteral("..."), 2},
        {0, QStringLiteral("192.168.0.10/24"), QStringLiteral("..."), 0},
        {0, QStringLiteral("192.168.0.1:80"), QStringLiteral("..."), 0},
        {0, QStringLiteral("192.168.0.1024"), QStringLiteral("..."), 0},
        {0, QStringLiteral("1921.168.0.1"), QStringLiteral("..."), 0},
        {0, QStringLiteral("http://10.0.0.1"), QStringLiteral("..."), 0},
        {0, QStringLiteral("10. 0.0.1"), QStringLiteral("..."), 0},
        {0, QStringLiteral("19216801"), QStringLiteral("..."), 0},
        {3, QStringLiteral("1x"), QStringLiteral("..."), 3},
        {3, QStringLiteral("1234"), QStringLiteral("..."), 3},
    };
    // Each case clears all fields, pastes at the focus, and checks the joined address and where
    // the focus lands. A refused paste leaves all fields empty and the focus on the field pasted
    // into.
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i)
            field(i)->clear();
        field(c.into)->setFocus();
        field(c.into)->insert(c.pasted);
        EXPECT_EQ(address(), c.address) << c.pasted.toStdString();
        EXPECT_EQ(focused(), field(c.focus)) << c.pasted.toStdString();
    }

    field(0)->setText(QStringLiteral("172"));
    field(0)->setFocus();
    field(0)->setCursorPosition(1);
    // Pasting in the middle of existing text, when refused, keeps both the text and the caret.
    field(0)->insert(QStringLiteral("16.0.0.1/8"));
    EXPECT_EQ(field(0)->text(), QStringLiteral("172")) << "a refused paste leaves the field's text";
    EXPECT_EQ(field(0)->cursorPosition(), 1);
}

TEST_F(AnotherConnectionViewTest, EachFieldIsNamedWithItsPosition)
{
    for (int i = 0; i < 4; ++i) {
        // Each field's accessible name carries its position, from 1 to 4.
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(field(i));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->text(QAccessible::Name), QStringLiteral("IP address part %1 of 4").arg(i + 1));
    }
}

TEST_F(AnotherConnectionViewTest, AKeystrokeRefusedByAFullFieldChangesNothing)
{
    for (int i = 0; i < 3; ++i) {
        // A fourth digit typed at the end of a full part is refused. The focus stays, and nothing
        // spills into the next field.
        field(i)->setText(QStringLiteral("192"));
        field(i)->setFocus();
        field(i)->setCursorPosition(3);
        QTest::keyClicks(focused(), QStringLiteral("4"));
        EXPECT_EQ(focused(), field(i)) << "field " << i + 1 << ": the focus stays";
        EXPECT_EQ(field(i)->text(), QStringLiteral("192"));
        EXPECT_EQ(field(i + 1)->text(), QString()) << "the refused digit goes nowhere";
    }
    field(0)->setFocus();
    field(0)->setCursorPosition(3);
    // A dot at the end of a full part still moves on.
    QTest::keyClicks(focused(), QStringLiteral("."));
    EXPECT_EQ(focused(), field(1)) << "a dot after a full part moves on";
}

TEST_F(AnotherConnectionViewTest, TheKeysAloneConnectAndCancelWithTheFocusOnTheButton)
{
    type(QStringLiteral("10.00.0.10"));
    // Tab from the last field reaches the button. Space then presses it as Connect and again as
    // Cancel.
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), button());
    QTest::keyClick(focused(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return button()->kind() == WaitableButton::Kind::cancel && button()->isEnabled(); }));
    // The focus stays on the button as it turns from Connect into Cancel and back.
    ASSERT_TRUE(until([&] { return focused() == button(); })) << "the focus follows Connect to Cancel";
    QTest::keyClick(focused(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }));
    ASSERT_TRUE(until([&] { return button()->kind() == WaitableButton::Kind::connect && button()->isEnabled(); }));
    EXPECT_TRUE(until([&] { return focused() == button(); })) << "and back to Connect";
}

TEST_F(AnotherConnectionViewTest, CancelDuringConnectingBringsConnectBackAndSuccessLeavesThePage)
{
    type(QStringLiteral("10.00.0.10"));
    field(3)->setText(QStringLiteral("1"));
    // The click starts a connection, and the button turns into Cancel while it runs.
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::connecting; }));
    ASSERT_EQ(button()->kind(), WaitableButton::Kind::cancel);
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }));
    EXPECT_EQ(button()->kind(), WaitableButton::Kind::connect);
    EXPECT_TRUE(button()->isEnabled());
    // A cancel leaves the page in place, so back was not called.
    EXPECT_EQ(backs, 0);

    field(1)->setText(QStringLiteral("0"));
    field(1)->setText(QStringLiteral("00"));
    // This connection is started straight through the manager; once it is connected, the page
    // calls back by itself exactly once.
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    ASSERT_TRUE(until([&] { return backs == 1; }));
}

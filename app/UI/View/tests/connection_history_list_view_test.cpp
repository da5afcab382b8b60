// History rows driven by mouse and keyboard against the connection manager over the stand-in
// engine: connect, cancel and disconnect from a row, share on and off, pins up to four, and a
// nickname stored when the field loses the focus.
#include "UI/View/connection_history_list_view.h"
#include "UI/Widget/nickname_text_field.h"
#include "UI/Widget/pin_button.h"
#include "UI/Widget/share_screen_button.h"
#include "UI/Widget/waitable_button.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

QString storedEntry(int index, int id, const QString& name)
{
    return QStringLiteral(R"({"index":%1,"pjName":"%3","lastConnectionDate":"12/13 09:00","ipAddress":"10.0.0.%2","ssid":"AP-%2","uniqInfo":"00-1a-ff-01-02-0%2","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1})")
        .arg(index)
        .arg(id)
        .arg(name);
}

class HistoryListViewTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override
    {
        view.reset();
        until([&] { return tasks->running() == 0; });
        tearDown();
    }

    // Five stored projectors, the first of them on the network.
    void show(const Json& scenario)
    {
        QStringList entries;
        for (int i = 0; i < 5; ++i)
            entries.append(storedEntry(i, i + 1, QStringLiteral("Room %1").arg(QChar('A' + i))));
        historyFile->content = "[" + entries.join(',') + "]";
        start(scenario);
        const auto texts = AppLocalizations::of(window.get());
        auto makeRow = [this](int itemId) {
            ConnectionHistoryListItemViewModel::Dependencies deps {
                list, states().connectionState, states().disconnectButton, states().connectionSharing,
                ConnectionViewRequests::of(*manager, tasks), manager->connectionHistoryListManager(), dialogs.get(),
                appOption, analytics, tasks};
            return std::make_unique<ConnectionHistoryListItemViewModel>(itemId, std::move(deps));
        };
        view = std::make_unique<ProjectorListView>(
            list, makeRow,
            HistoryRowTexts {"Connect", "Cancel", "Disconnect", "Connected", "Share", "Stop", "Nickname", "Connecting..."},
            QStringLiteral("History"), window.get());
        view->resize(480, 600);
        window->show();
        until([] { return false; }, 300ms);
    }
    ConnectionHistoryListItem* rowNamed(const QString& name) const
    {
        for (auto* row : view->rows())
            if (row->viewModel().row() && row->viewModel().row()->connectionHistoryInfo.pjName == name)
                return row;
        return nullptr;
    }
    void hover(QWidget* widget, bool enter)
    {
        if (enter) {
            QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(widget, &event);
        } else {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &event);
        }
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::unique_ptr<ProjectorListView> view;
};

} // namespace

TEST_F(HistoryListViewTest, ConnectShareAndDisconnectFromARow)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    ASSERT_NE(row, nullptr);
    hover(row, true);
    ASSERT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::connected && states().disconnectButton->state()->enable; }));
    hover(row, false);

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
    EXPECT_EQ(count("VexaUtils_SetProjectionStatus"), 2);

    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    EXPECT_FALSE(row->buttonSlot()->button()->isEnabled()) << "disabled from the press";
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    EXPECT_EQ(view->rows().first()->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
}

TEST_F(HistoryListViewTest, CancelFromARowAndTheSecondPressDoesNothing)
{
    show({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 1500}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    hover(row, true);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return row->viewModel().row()->connectionState == ConnectionListState::connecting; }));
    ASSERT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::cancel);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::canceled; }));
    EXPECT_EQ(row->buttonSlot()->button()->kind(), WaitableButton::Kind::connect);
}

TEST_F(HistoryListViewTest, PinsUpToFourAndTheFifthIsRefused)
{
    appOption->option.isShowHistory = true;
    show({{"projectors", {lanProjector(1, "Room A")}}});
    for (int i = 0; i < 5; ++i) {
        ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room %1").arg(QChar('A' + i)));
        hover(row, true);
        ASSERT_TRUE(until([&] { return row->pinButton()->isVisibleTo(row); }));
        QTest::mouseClick(row->pinButton(), Qt::LeftButton);
        until([] { return false; }, 300ms);
        hover(row, false);
    }
    int pinned = 0;
    for (const auto& row : list->rows())
        pinned += row.connectionHistoryInfo.isPinned ? 1 : 0;
    EXPECT_EQ(pinned, 4);
    EXPECT_EQ(dialogs->take(), QStringList {"DialogType.information: You can pin up to 4 projectors.Unpin a projector and try again."});
}

TEST_F(HistoryListViewTest, NicknameIsStoredWhenTheFieldLosesTheFocus)
{
    show({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room B"));
    hover(row, true);
    QLineEdit* input = row->nickname()->input();
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Seventeen chars!!"));
    EXPECT_EQ(input->text().size(), NicknameTextField::kMaxLength);
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return historyFile->content && historyFile->content->contains("Seventeen chars!"); }));
    EXPECT_EQ(rowNamed(QStringLiteral("Room B"))->viewModel().row()->connectionHistoryInfo.nickname,
              QStringLiteral("Seventeen chars!"));
}

// The main view's tooltip after repeated failed code searches, the lock notice over the
// page, and the cross-fade between the history list and its placeholder.
#include "UI/State/connection_state_providers.h"
#include "UI/View/main_view.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/Widget/cross_fade_switcher.h"
#include "l10n/app_localizations.h"
#include "testing/manual_clock.h"
#include "testing/widget_test_support.h"
#include "tools/text_fit_check.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTest>

namespace {

// Keeps the attempt count and lock end in memory. Each coroutine finishes without suspending, and
// tests seed or read count and lockUntil directly.
class StoredCodeLimit : public ConnectionCodeLimitUsecaseIF {
public:
    int count = 0;
    std::optional<QDateTime> lockUntil;

    QCoro::Task<int> getConnectionCodeAttemptCount() override { co_return count; }
    QCoro::Task<> setConnectionCodeAttemptCount(int value) override
    {
        count = value;
        co_return;
    }
    QCoro::Task<std::optional<QDateTime>> getLockUntil() override { co_return lockUntil; }
    QCoro::Task<> setLockUntil(std::optional<QDateTime> value) override
    {
        lockUntil = value;
        co_return;
    }
};

// Passed to the view model as its no-projector message and sent as the error text of a failed
// search.
const QString kNoProjector = QStringLiteral("No projector was found.");

// Each test drives the shared notifiers and reads results through view. The view is parented to
// window, so the window's unique_ptr deletes it; view stays a non-owning pointer.
struct MainViewFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<StoredCodeLimit> stored = std::make_shared<StoredCodeLimit>();
    std::shared_ptr<ConnectionStateNotifier> state = std::make_shared<ConnectionStateNotifier>();
    std::shared_ptr<ConnectionMethodStateNotifier> method = std::make_shared<ConnectionMethodStateNotifier>();
    std::shared_ptr<ConnectionCodeLimitNotifier> codeLimit = std::make_shared<ConnectionCodeLimitNotifier>(stored);
    std::shared_ptr<VisiblePjHistoryNotifier> visibleHistory = std::make_shared<VisiblePjHistoryNotifier>();
    std::shared_ptr<GoogleAnalyticsManager> analytics = fakeAnalyticsManager();
    // The default window is replaced in the constructor by one in the requested language.
    std::unique_ptr<QWidget> window = localizedWindow();
    QStringList opened;
    int pagePresses = 0;
    MainView* view = nullptr;

    // storedCount and lockUntil seed the persisted store before the view model reads it. language
    // and direction set up the window the view lives in.
    explicit MainViewFixture(int storedCount = 0, std::optional<QDateTime> lockUntil = {}, const char* language = "en",
                             Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window = localizedWindow(language);
        window->setLayoutDirection(direction);
        stored->count = storedCount;
        stored->lockUntil = lockUntil;
        MainViewParts parts;
        // The parts factories give plain widgets with object names, so tests can reach them with
        // findChild.
        parts.tryAnotherConnectionMethodButton = [](std::function<void()> onPressed) {
            auto* button = new QPushButton(QStringLiteral("Other methods"));
            button->setObjectName(QStringLiteral("anotherMethodButton"));
            QObject::connect(button, &QPushButton::clicked, button, onPressed);
            return button;
        };
        // The bool function argument is ignored; the Connect button only counts presses.
        parts.connectionCodeView = [this](std::function<bool()>) {
            auto* button = new QPushButton(QStringLiteral("Connect"));
            button->setObjectName(QStringLiteral("connectButton"));
            QObject::connect(button, &QPushButton::clicked, button, [this] { ++pagePresses; });
            return button;
        };
        parts.projectorListView = [] {
            auto* list = new QWidget;
            list->setObjectName(QStringLiteral("historyList"));
            return list;
        };
        parts.connectionCodePlaceColumn = [] {
            auto* placeholder = new QWidget;
            placeholder->setObjectName(QStringLiteral("placeholder"));
            return placeholder;
        };
        // The two callbacks record "another" and "settings" in opened, in call order, for the
        // navigation test.
        auto model = std::make_unique<MainViewModel>(
            MainViewModel::Dependencies{state, method, codeLimit, analytics, [] { return 3; }, clock, kNoProjector},
            [this] { opened << "another"; }, [this] { opened << "settings"; });
        view = new MainView(std::move(model), visibleHistory, parts, window.get());
        view->resize(532, MainView::kHeight);
        window->show();
        // Waits for the view model's start-up work, such as reading the stored count and lock,
        // before any test checks the view.
        settle();
    }

    // Every state change in the helpers and tests is followed by this. Without it, counts and the
    // tooltip would be read before the view model reacts.
    void settle() { waitForTask(view->viewModel().waitForPending()); }

    // A failed code search: the connection-code method, then connecting, then the no-projector
    // error.
    void codeSearchFails()
    {
        method->useConnectionCodeConnection();
        state->connecting();
        state->connectionError(kNoProjector);
        settle();
    }

    // Same route as a failed search, but ending in a connection-code error.
    void wrongCode()
    {
        method->useConnectionCodeConnection();
        state->connecting();
        state->connectionCodeError(QStringLiteral("Wrong code."));
        settle();
    }

    bool tooltipShown() const { return view->tooltip() != nullptr; }
};

} // namespace

TEST(MainView, TooltipAfterEveryThirdFailedCodeSearchForFiveSeconds)
{
    MainViewFixture f;
    f.codeSearchFails();
    f.wrongCode();
    EXPECT_FALSE(f.tooltipShown());
    f.codeSearchFails();
    ASSERT_TRUE(f.tooltipShown()) << "after the third failure";
    EXPECT_EQ(f.view->tooltip()->accessibleName(), u"Select this if you cannot connect using the connection code.");
    EXPECT_LE(f.view->tooltip()->text().count(QLatin1Char('\n')), 1) << "two lines at most";
    EXPECT_EQ(f.view->tooltip()->parentWidget(), f.window.get()) << "on the window's overlay";

    // ManualClock moves only when advanced, so the timing checks do not depend on real time.
    f.clock->advance(std::chrono::milliseconds(4900));
    EXPECT_TRUE(f.tooltipShown());
    f.clock->advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(f.tooltipShown());

    for (int i = 0; i < 2; ++i)
        f.codeSearchFails();
    EXPECT_FALSE(f.tooltipShown());
    f.codeSearchFails();
    EXPECT_TRUE(f.tooltipShown()) << "after the sixth failure";

    f.state->connecting();
    f.settle();
    EXPECT_FALSE(f.tooltipShown()) << "a new connection state hides it at once";
}

// Three errors for each of the two non-code methods (six in all) must leave the count at 0 and
// show no tooltip.
TEST(MainView, FailuresOfOtherMethodsDoNotCount)
{
    MainViewFixture f;
    for (const auto use : {&ConnectionMethodStateNotifier::useIPAddressConnection,
                           &ConnectionMethodStateNotifier::useConnectionHistoryConnection}) {
        for (int i = 0; i < 3; ++i) {
            (f.method.get()->*use)();
            f.state->connectionError(kNoProjector);
            f.settle();
        }
    }
    EXPECT_EQ(f.view->viewModel().failureCount(), 0);
    EXPECT_FALSE(f.tooltipShown());
}

// The store starts at 9. After eight failed searches and one wrong code, the view model's count is
// 9, a multiple of 3, yet the lock notice replaces the tooltip.
TEST(MainView, TenthWrongCodeLocksWithTheNoticeInsteadOfTheTooltip)
{
    MainViewFixture f(9);
    for (int i = 0; i < 8; ++i)
        f.codeSearchFails();
    f.wrongCode();
    ASSERT_EQ(f.view->viewModel().failureCount(), 9);
    ASSERT_TRUE(f.view->lockNotice()->isVisible()) << "the 10th wrong code in a row";
    EXPECT_FALSE(f.tooltipShown()) << "no tooltip at a lock, though the count is a multiple of 3";
    const auto lines = f.view->lockNotice()->findChildren<QLabel*>();
    // The third of the notice's three labels carries the remaining lock time; one minute on the
    // clock later the lock is gone.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2]->text(), u"Try again after 1 min.");
    EXPECT_EQ(f.view->lockNotice()->geometry(), f.view->rect()) << "covers the whole page";

    // The notice takes the page's mouse input.
    auto* connect = f.view->findChild<QPushButton*>(QStringLiteral("connectButton"));
    // The button's centre is mapped into view coordinates. childAt returning the notice shows the
    // notice lies on top and takes the clicks.
    const QPoint centre = connect->mapTo(f.view, connect->rect().center());
    EXPECT_EQ(f.view->childAt(centre), f.view->lockNotice());
    EXPECT_FALSE(connect->isEnabled()) << "nor does the keyboard reach the page";

    f.clock->advance(std::chrono::minutes(1));
    f.settle();
    EXPECT_FALSE(f.view->lockNotice()->isVisible());
    EXPECT_TRUE(connect->isEnabled());
    // After the lock ends the count is still 9, so the held-back tooltip now shows.
    EXPECT_TRUE(f.tooltipShown()) << "the lock ended at a count that is a multiple of 3";
}

TEST(MainView, RunningLockIsShownAgainWhenThePageIsBuiltAnew)
{
    // A stored count and a lock-until moment are seeded before the page exists, so the notice must
    // appear straight from the stored state.
    MainViewFixture f(20, QDateTime(QDate(2026, 12, 14), QTime(10, 3)));
    EXPECT_TRUE(f.view->lockNotice()->isVisible());
}

TEST(MainView, SuccessfulConnectionResetsTheCounts)
{
    // Starting from a stored count of 4 and two more failures, a connection must zero both the
    // view model's count and the persisted one.
    MainViewFixture f(4);
    f.codeSearchFails();
    f.wrongCode();
    f.state->connected();
    f.settle();
    EXPECT_EQ(f.view->viewModel().failureCount(), 0);
    EXPECT_EQ(f.stored->count, 0);
}

TEST(MainView, NavigationButtonsHideTheTooltipAndOpenTheirPages)
{
    MainViewFixture f;
    for (int i = 0; i < 3; ++i)
        f.codeSearchFails();
    ASSERT_TRUE(f.tooltipShown());
    QTest::mouseClick(f.view->findChild<QPushButton*>(QStringLiteral("anotherMethodButton")), Qt::LeftButton);
    EXPECT_FALSE(f.tooltipShown());
    EXPECT_EQ(f.analytics->screenName(), u"AnotherConnection");
    // settingButton is not made by the parts factories; it comes from the view itself.
    QTest::mouseClick(f.view->findChild<QWidget*>(QStringLiteral("settingButton")), Qt::LeftButton);
    EXPECT_EQ(f.opened, QStringList({"another", "settings"}));
    EXPECT_EQ(f.analytics->screenName(), u"Setting");
}

TEST(MainView, HistoryAndPlaceholderCrossFade)
{
    MainViewFixture f;
    // The placeholder is current at first. After show, the history list is current while the
    // placeholder lingers as leavingChild until the fade ends.
    CrossFadeSwitcher* area = f.view->listArea();
    EXPECT_EQ(area->child()->objectName(), u"placeholder");
    f.visibleHistory->show();
    EXPECT_EQ(area->child()->objectName(), u"historyList");
    ASSERT_NE(area->leavingChild(), nullptr) << "the placeholder fades out meanwhile";
    // The fade can only look longer from here than it is; one cut short ends within its first half.
    QElapsedTimer fading;
    fading.start();
    // Waits up to five fade lengths for the leaving child to clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->leavingChild() == nullptr; }, 5 * MainView::kCrossFadeMs));
    EXPECT_GE(fading.elapsed(), MainView::kCrossFadeMs / 2);
    // Hiding the history switches the current child back to the placeholder at once.
    f.visibleHistory->hide();
    EXPECT_EQ(area->child()->objectName(), u"placeholder");
}

// The tooltip holds its whole text on at most two lines in every language, under the link,
// whichever side the link is on.
TEST(MainView, TooltipShowsItsWholeTextUnderTheLink)
{
    for (const char* language : {"en", "de", "fr", "it", "ro", "ar"}) {
        // Only Arabic is laid out right-to-left, so both link sides are covered.
        const Qt::LayoutDirection direction = QLatin1String(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        MainViewFixture f(0, {}, language, direction);
        for (int i = 0; i < 3; ++i)
            f.codeSearchFails();
        ASSERT_TRUE(f.tooltipShown()) << language;
        QLabel* tooltip = f.view->tooltip();
        const QString full = AppLocalizations::of(f.window.get())->lzdMsgPopopSelectHere();
        // Turning line breaks back into spaces must give the full localized message, so wrapping
        // only breaks at spaces and drops no text.
        EXPECT_EQ(tooltip->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), full) << language;
        EXPECT_LE(tooltip->text().count(QLatin1Char('\n')), 1) << language;
        EXPECT_EQ(findCutTexts(tooltip), QStringList()) << language;
        QWidget* link = f.view->findChild<QWidget*>(QStringLiteral("anotherMethodButton"));
        // The link's rect in window coordinates, since the tooltip is a child of the window.
        const QRect linkRect(link->mapTo(f.window.get(), QPoint()), link->size());
        EXPECT_GT(tooltip->y(), linkRect.bottom()) << language;
        // Right-to-left, the tooltip's left edge lines up with the link's left edge;
        // left-to-right, the right edges line up.
        if (direction == Qt::RightToLeft)
            EXPECT_EQ(tooltip->x(), linkRect.left()) << language;
        else
            EXPECT_EQ(tooltip->geometry().right(), linkRect.right()) << language;
    }
}

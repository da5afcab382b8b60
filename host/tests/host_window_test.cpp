/*
 * Drives HostWindow in this process against the test application library: opening, staying hidden
 * until the frame allows showing, handing over arguments, assets path and plugins, keeping the
 * engine view over the client area with the focus, shutting down, and the exported WindowFrameApi
 * table. WindowFrame is one process-wide instance, so SetUp puts it back to custom frame, hidden
 * at startup and showing disallowed before every test. A test that needs a visible window must
 * first lift that permission through lookUpWindowFrameApi and only then call show(). The last test
 * checks plugin registration on an engine that was never run.
 */
#include "engine.h"
#include "engine_view.h"
#include "host_window.h"
#include "register_all_plugins.h"
#include "window_frame.h"
#include "host_app/window_frame_api.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Built from kPluginNames in its declared order, so a comparison with it also fails when plugins
// are registered in a different order.
QStringList expectedPluginNames()
{
    QStringList names;
    for (const char* name : kPluginNames)
        names << name;
    return names;
}

class HostWindowTest : public ::testing::Test {
protected:
    // Without this reset, a test that allowed showing or changed the flags would carry that state
    // into the next test through the shared instance.
    void SetUp() override { configureFrame(WindowFrame::kCustomFrame | WindowFrame::kHiddenAtStartup); }

    static void configureFrame(unsigned flags)
    {
        WindowFrame::instance().configure(flags);
        WindowFrame::instance().setShowAllowed(false);
    }

    static EngineProject project(std::string library = ZT_TEST_APP_LIBRARY)
    {
        // The assets path is relative here; the application must still receive it as an absolute
        // path ending in /data/assets.
        return {"data/assets", std::move(library), {"a", "b c"}};
    }

    // The application's root widget once the engine has started it.
    static QWidget* waitForRoot(HostWindow& window)
    {
        QWidget* root = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (root = window.findChild<QWidget*>(QStringLiteral("test_app_root"))) != nullptr; });
        QTest::qWait(20);
        return root;
    }

    static void open(HostWindow& window)
    {
        // Position (10, 10) is passed, yet the first test expects the window centred on the
        // primary screen, so the requested position is not where it ends up.
        ASSERT_TRUE(window.openWindow(QStringLiteral("tvl_app"), QPoint(10, 10), QSize(1280, 720)));
    }
};

TEST_F(HostWindowTest, OpensFramelessAndCentredWithTitleAndSizeAndStaysHiddenAfterTheFirstFrame)
{
    HostWindow window(project());
    open(window);
    ASSERT_NE(waitForRoot(window), nullptr);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("tvl_app"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack allows for rounding when the difference between the two sizes is odd.
    EXPECT_LE((window.geometry().center() - available.center()).manhattanLength(), 1);
    EXPECT_FALSE(window.isVisible()) << "showing is not allowed yet";

    window.show();
    // Calling show() while showing is disallowed leaves the window hidden; only
    // setShowAllowed(true) through the table lifts this.
    EXPECT_FALSE(window.isVisible()) << "no way around the frame's permission";
    lookUpWindowFrameApi()->window->setShowAllowed(true);
    window.show();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HostWindowTest, WithoutTheHiddenFlagTheFirstFrameShowsTheWindow)
{
    // Replaces the flags set in SetUp with custom frame alone, leaving out kHiddenAtStartup.
    configureFrame(WindowFrame::kCustomFrame);
    HostWindow window(project());
    open(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }));
}

TEST_F(HostWindowTest, StartsTheApplicationWithTheArgumentsAndEveryPluginInOrder)
{
    HostWindow window(project());
    open(window);
    QWidget* root = waitForRoot(window);
    ASSERT_NE(root, nullptr);

    EXPECT_EQ(root->property("arguments").toStringList(), (QStringList{"a", "b c"}));
    EXPECT_EQ(root->property("plugins").toStringList(), expectedPluginNames());
    const QString assets = root->property("assetsPath").toString();
    EXPECT_TRUE(QDir::isAbsolutePath(assets));
    EXPECT_TRUE(assets.endsWith(QStringLiteral("/data/assets"))) << assets.toStdString();
}

TEST_F(HostWindowTest, TheEngineViewFillsTheClientAreaThroughResizesAndHasTheFocus)
{
    HostWindow window(project());
    open(window);
    QWidget* root = waitForRoot(window);
    ASSERT_NE(root, nullptr);
    // The root is parented to the engine view, and the view must be a direct child of the window.
    QWidget* view = root->parentWidget();
    ASSERT_EQ(view->parentWidget(), &window);
    EXPECT_EQ(view->geometry(), window.rect());

    // A hidden window takes its resize only when shown; the application always shows it.
    lookUpWindowFrameApi()->window->setShowAllowed(true);
    window.show();
    // A size unlike 1280x720 shows that the view follows a resize rather than keeping its first
    // geometry.
    window.resize(532, 645);
    EXPECT_EQ(window.size(), QSize(532, 645));
    EXPECT_EQ(view->geometry(), window.rect());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(HostWindowTest, ActivatingTheWindowLeavesTheFocusOnTheControlTheApplicationChose)
{
    HostWindow window(project());
    open(window);
    QWidget* root = waitForRoot(window);
    ASSERT_NE(root, nullptr);
    lookUpWindowFrameApi()->window->setShowAllowed(true);
    window.show();

    // The application focuses a field before the window manager activates the window.
    auto* field = new QLineEdit(root);
    field->show();
    field->setFocus();
    QEvent activate(QEvent::WindowActivate);
    // Sending WindowActivate directly fixes the order: the field has the focus before activation,
    // and activation must not move the focus to the view.
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(window.focusWidget(), field);
}

TEST_F(HostWindowTest, FailsToOpenWhenTheApplicationLibraryIsMissing)
{
    HostWindow window(project("no/such/app.so"));
    // With no library at that path, openWindow reports failure instead of starting an application.
    EXPECT_FALSE(window.openWindow(QStringLiteral("tvl_app"), QPoint(10, 10), QSize(1280, 720)));
}

TEST_F(HostWindowTest, ClosingShutsTheEngineDownAndEndsTheLoopWithZero)
{
    HostWindow window(project());
    // Without this, closing the window would not end the event loop and exec() would wait until
    // the 10-second timer.
    window.setQuitWhenClosed(true);
    open(window);
    QPointer<QWidget> root = waitForRoot(window);
    ASSERT_FALSE(root.isNull());

    // Both timers fire inside exec(): the close comes first, and the exit with 99 fires only if
    // the close failed to end the loop, so a failure shows up as 99 instead of a hang.
    QTimer::singleShot(0, &window, &QWidget::close);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // QPointer turns null once the root widget is deleted, which shows the application's widgets
    // were torn down with the engine.
    EXPECT_TRUE(root.isNull()) << "the application's widgets go with the engine";
}

TEST_F(HostWindowTest, TheExportedTableReachesTheWindow)
{
    // The table is fetched before any window exists, and isLoaded must already be true at that
    // point.
    const WindowFrameApi* api = lookUpWindowFrameApi();
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->window->isLoaded());

    {
        HostWindow window(project());
        open(window);
        EXPECT_EQ(api->window->windowHandle(), &window);
        api->window->setMinimumSize(650, 600);
        api->window->setMaximumSize(650, 600);
        EXPECT_EQ(window.minimumSize(), QSize(650, 600));
        EXPECT_EQ(window.maximumSize(), QSize(650, 600));
        // Setting the minimum and the maximum to the same 650x600 forces the window to that size.
        EXPECT_EQ(window.size(), QSize(650, 600));
        // A maximum of 0x0 removes the limit, and it reads back as QWIDGETSIZE_MAX in both
        // directions.
        api->window->setMaximumSize(0, 0);
        EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
    // The window was destroyed at the end of the block above, so the table must no longer hand out
    // its handle.
    EXPECT_EQ(api->window->windowHandle(), nullptr);
}

TEST(RegisterAllPluginsTest, AnEngineThatIsNotRunningGetsNoPluginsAndSaysWhy)
{
    EngineView view(QSize(100, 100));
    // The engine is created but never run, so RegisterAllPlugins has to refuse, print the reason
    // to standard error and register nothing.
    auto engine = Engine::create({"data/assets", ZT_TEST_APP_LIBRARY, {}}, view);
    ASSERT_NE(engine, nullptr);

    // CaptureStderr lives in gtest's internal namespace; it collects what RegisterAllPlugins
    // writes so the message can be searched.
    testing::internal::CaptureStderr();
    RegisterAllPlugins(*engine);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_NE(errors.find("Cannot get plugin registrar on an engine that isn't running; call Run first."),
              std::string::npos);
    EXPECT_TRUE(engine->plugins().names().empty());
}

} // namespace

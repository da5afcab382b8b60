/*
 * Exercises Win32Window through TestWindow, which decides the result of OnWindowCreated and counts
 * calls to OnWindowDestroyed. The tests open real top-level windows and check the class, title,
 * icon and DPI-scaled frame, child-view layout and focus, WM_DPICHANGED handling, quitting on
 * destroy and how long the class stays registered. The helpers empty or inspect this thread's
 * message queue, because destroying a window queues messages that would otherwise spill into the
 * next test. The fixture skips every test when even a plain STATIC window cannot be created.
 */
#include "win32_window.h"

#include "window_geometry.h"

#include <gtest/gtest.h>
#include <shellscalingapi.h>

#include <string>

namespace {

class TestWindow : public Win32Window {
public:
    // Returned from OnWindowCreated; false must make OpenWindow fail.
    bool createdResult = true;
    // The tests only require at least one call after the window is destroyed.
    int destroyedCalls = 0;

protected:
    bool OnWindowCreated() override { return createdResult; }
    void OnWindowDestroyed() override { ++destroyedCalls; }
};

std::wstring classNameOf(HWND window)
{
    wchar_t name[128] {};
    // GetClassNameW cuts the name to fit the 128-character buffer and ends it with a terminator.
    GetClassNameW(window, name, 128);
    return name;
}

bool classRegistered()
{
    WNDCLASSEXW info {};
    info.cbSize = sizeof(info);
    // The class is looked up under this executable's module handle, so this reports whether
    // Win32Window's class is still registered.
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::kClassName, &info) != 0;
}

void drainMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A pending WM_QUIT is thrown away rather than ending the loop, so the queue is drained
        // completely.
        if (message.message == WM_QUIT)
            continue;
        DispatchMessageW(&message);
    }
}

// The quit code waiting in this thread's queue, if any.
std::optional<WPARAM> takeQuitMessage()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Messages before the first WM_QUIT are dispatched, and its code is returned; messages
        // behind it stay in the queue.
        if (message.message == WM_QUIT)
            return message.wParam;
        DispatchMessageW(&message);
    }
    return std::nullopt;
}

// Wine creates no window without a display; the Windows tree's test run provides one.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        if (!probe)
            GTEST_SKIP() << "no display to create windows on";
        DestroyWindow(probe);
    }
};

TEST_F(Win32WindowTest, OpensHiddenWithTheClassTitleIconAndScaledFrame)
{
    TestWindow window;
    ASSERT_TRUE(window.OpenWindow(L"tvl_app", {10, 10}, {1280, 720}));
    HWND handle = window.GetHandle();
    ASSERT_NE(handle, nullptr);

    EXPECT_EQ(classNameOf(handle), Win32Window::kClassName);
    wchar_t title[32] {};
    GetWindowTextW(handle, title, 32);
    EXPECT_EQ(std::wstring(title), L"tvl_app");
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_NE(GetClassLongPtrW(handle, GCLP_HICON), 0u) << "icon resource 101 of the executable";

    UINT dpiX = 96;
    UINT dpiY = 96;
    // dpiX and dpiY keep 96 if the query fails. The scale is dpi / 96: at 144 dpi it is 1.5, and
    // (10, 10, 1280, 720) becomes (15, 15, 1920, 1080).
    GetDpiForMonitor(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    const PixelRect expected = ScaleToPhysical(10, 10, 1280, 720, dpiX / 96.0);
    RECT frame {};
    GetWindowRect(handle, &frame);
    // The outer window rectangle, frame included, must equal the scaled request exactly.
    EXPECT_EQ((PixelRect {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top}), expected);
}

TEST_F(Win32WindowTest, FailsWhenTheSubclassRefusesTheNewWindow)
{
    TestWindow window;
    window.createdResult = false;
    EXPECT_FALSE(window.OpenWindow(L"tvl_app", {10, 10}, {300, 200}));
}

TEST_F(Win32WindowTest, ChildViewFollowsTheClientAreaAndTakesFocusOnActivation)
{
    TestWindow window;
    ASSERT_TRUE(window.OpenWindow(L"tvl_app", {10, 10}, {400, 300}));
    HWND view = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.GetHandle(),
        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view, nullptr);
    window.AttachChildView(view);

    auto expectViewFillsClient = [&] {
        RECT client {};
        RECT child {};
        GetClientRect(window.GetHandle(), &client);
        GetWindowRect(view, &child);
        // With two points, MapWindowPoints turns the child's screen rectangle into the parent's
        // client coordinates.
        MapWindowPoints(nullptr, window.GetHandle(), reinterpret_cast<POINT*>(&child), 2);
        EXPECT_EQ(child.left, client.left);
        EXPECT_EQ(child.top, client.top);
        EXPECT_EQ(child.right, client.right);
        EXPECT_EQ(child.bottom, client.bottom);
    };
    expectViewFillsClient();
    SetWindowPos(window.GetHandle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    expectViewFillsClient();

    SetFocus(nullptr);
    // SendMessageW runs the activation handler before returning, so the focus can be checked right
    // after it.
    SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), view);
    // Empties the queue so messages left by this window do not reach later tests.
    drainMessages();
}

TEST_F(Win32WindowTest, MovingToAnotherDpiAppliesTheSuggestedRectangleExactly)
{
    TestWindow window;
    ASSERT_TRUE(window.OpenWindow(L"tvl_app", {10, 10}, {400, 300}));
    RECT suggested {37, 41, 37 + 600, 41 + 450};
    // 144 dpi in both directions; the suggested rectangle has to be applied exactly as given, with
    // no scaling of its own, and the handler must return 0.
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);
    RECT frame {};
    GetWindowRect(window.GetHandle(), &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);
}

TEST_F(Win32WindowTest, DestroyingTheWindowQuitsWithZeroOnlyWhenAsked)
{
    for (bool quitWhenClosed : {false, true}) {
        TestWindow window;
        window.SetQuitWhenClosed(quitWhenClosed);
        ASSERT_TRUE(window.OpenWindow(L"tvl_app", {10, 10}, {300, 200}));
        // DestroyWindow runs the destroy handling before it returns, so the handle is already
        // cleared and the hook counted; any quit request waits in the queue.
        DestroyWindow(window.GetHandle());

        EXPECT_EQ(window.GetHandle(), nullptr);
        EXPECT_GE(window.destroyedCalls, 1);
        const auto quit = takeQuitMessage();
        // takeQuitMessage also empties the queue, so nothing carries over into the next pass of
        // the loop.
        if (quitWhenClosed)
            EXPECT_EQ(quit, std::optional<WPARAM>(0));
        else
            EXPECT_EQ(quit, std::nullopt);
    }
}

TEST_F(Win32WindowTest, ClassStaysRegisteredUntilTheLastWindowObjectIsGone)
{
    // Kept on the heap so that its destruction can be chosen separately from the destruction of
    // its window.
    auto first = std::make_unique<TestWindow>();
    {
        TestWindow second;
        ASSERT_TRUE(first->OpenWindow(L"tvl_app", {10, 10}, {300, 200}));
        ASSERT_TRUE(second.OpenWindow(L"tvl_app", {20, 20}, {300, 200}));
    }
    EXPECT_TRUE(classRegistered()) << "one window object is still alive";
    DestroyWindow(first->GetHandle());
    drainMessages();
    EXPECT_TRUE(classRegistered()) << "the window is gone but its object is not";
    first.reset();
    // Only once the last window object is destroyed is the class unregistered.
    EXPECT_FALSE(classRegistered());
}

TEST_F(Win32WindowTest, ReopeningReplacesTheEarlierWindow)
{
    TestWindow window;
    ASSERT_TRUE(window.OpenWindow(L"tvl_app", {10, 10}, {300, 200}));
    HWND earlier = window.GetHandle();
    ASSERT_TRUE(window.OpenWindow(L"tvl_app", {10, 10}, {300, 200}));
    // Opening again destroys the earlier window instead of leaving it around.
    EXPECT_FALSE(IsWindow(earlier));
    EXPECT_TRUE(IsWindow(window.GetHandle()));
}

} // namespace

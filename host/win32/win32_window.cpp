/*
 * Runs a top-level window that hosts one child view. A process-wide registrar counts Win32Window
 * objects and registers the class lazily from OpenWindow. CloseWindow unregisters the class once
 * that count is back to 0, which only happens after the last destructor has run. OpenWindow passes
 * this to CreateWindowExW, and WindowProcedure stores it at WM_NCCREATE to route later messages to
 * HandleMessage. Both the destructor and WM_DESTROY end in CloseWindow.
 */
#include "win32_window.h"

#include "system_theme.h"
#include "window_geometry.h"

#include <shellscalingapi.h>

namespace {

constexpr WORD kAppIconResource = 101;
constexpr double kBaseDpi = 96.0;

// Process-wide: the class is registered once and stays until the last window object
// is gone. Created on first use and never freed, so it outlives every window object.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar& instance()
    {
        static auto* registrar = new WindowClassRegistrar;
        return *registrar;
    }

    void registerClass()
    {
        // registered_ becomes true only on success, so a failed registration is tried again on the
        // next OpenWindow.
        if (registered_)
            return;
        WNDCLASSW windowClass {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = Win32Window::WindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.lpszClassName = Win32Window::kClassName;
        registered_ = RegisterClassW(&windowClass) != 0;
    }

    void unregisterClass()
    {
        UnregisterClassW(Win32Window::kClassName, GetModuleHandleW(nullptr));
        registered_ = false;
    }

    // Counts window objects, not open windows: changed only by the constructor and destructor.
    int liveWindows = 0;

private:
    bool registered_ = false;
};

double scaleFactorAt(Win32Window::Point origin)
{
    HMONITOR monitor = MonitorFromPoint(POINT {origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        return 1.0;
    // Only the horizontal DPI is used; 144 DPI gives 1.5, and a failed query leaves the factor at
    // 1.0.
    return dpiX / kBaseDpi;
}

// Lets the system scale the non-client area per monitor where it can (Windows 10).
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableFunction = BOOL(WINAPI*)(HWND);
    // Resolved at run time; where User32 lacks the export, the pointer is null and nothing is
    // called.
    auto enable = reinterpret_cast<EnableFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++WindowClassRegistrar::instance().liveWindows;
}

Win32Window::~Win32Window()
{
    --WindowClassRegistrar::instance().liveWindows;
    // Called from the destructor, the virtual OnWindowDestroyed resolves to this class's own
    // version, and the decrement above lets the last object unregister the class.
    CloseWindow();
}

bool Win32Window::OpenWindow(const wchar_t* title, Point origin, Size size)
{
    // This object is still counted, so this CloseWindow destroys an earlier window but leaves the
    // class registered.
    CloseWindow();
    WindowClassRegistrar::instance().registerClass();

    // E.g. origin (100, 50) and size 800 x 600 at 1.5 give (150, 75, 1200, 900).
    const PixelRect frame = ScaleToPhysical(origin.x, origin.y, size.width, size.height, scaleFactorAt(origin));
    // this travels as the creation parameter that WindowProcedure reads at WM_NCCREATE, which sets
    // window_ before CreateWindowExW returns.
    HWND window = CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, frame.x, frame.y, frame.width,
        frame.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return OnWindowCreated();
}

void Win32Window::CloseWindow()
{
    OnWindowDestroyed();
    if (window_) {
        HWND window = window_;
        // Cleared before DestroyWindow, so the nested WM_DESTROY does not destroy again;
        // OnWindowDestroyed runs once more from there.
        window_ = nullptr;
        DestroyWindow(window);
    }
    if (WindowClassRegistrar::instance().liveWindows == 0)
        WindowClassRegistrar::instance().unregisterClass();
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed)
{
    quitWhenClosed_ = quitWhenClosed;
}

void Win32Window::AttachChildView(HWND view)
{
    childView_ = view;
    SetParent(view, window_);
    fitChildView();
    SetFocus(view);
}

bool Win32Window::ShowMainWindow()
{
    return ShowWindow(window_, SW_SHOWNORMAL) != 0;
}

void Win32Window::fitChildView()
{
    RECT client {};
    GetClientRect(window_, &client);
    MoveWindow(childView_, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages before WM_NCCREATE find no stored pointer and go to DefWindowProcW below.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so CloseWindow leaves the window being destroyed alone and only runs the
        // hook.
        window_ = nullptr;
        CloseWindow();
        if (quitWhenClosed_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lparam points at the rectangle the system suggests for the new DPI.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (childView_)
            fitChildView();
        return 0;
    case WM_ACTIVATE:
        if (childView_)
            SetFocus(childView_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        // After the destroy message the stored handle is gone; late messages such as
        // the non-client destroy still need default processing for their window.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed()
{
}

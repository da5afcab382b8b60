#pragma once

#include <windows.h>

// The host's top-level window: registers the window class, creates the window at a
// DPI-scaled position and size, follows the user's light or dark app theme and keeps
// one child view filling its client area. Subclasses take part through the virtual
// handlers.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    static constexpr const wchar_t* kClassName = L"ONDREL_RUNNER_WIN32_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size in logical pixels, scaled by the DPI of the monitor nearest to
    // the origin. The window is created invisible. An earlier window of this object
    // is destroyed first.
    bool OpenWindow(const wchar_t* title, Point origin, Size size);
    // Destroys the window; the class is unregistered once no window object is left.
    void CloseWindow();
    // When set, the window's destruction posts the quit message with code 0.
    void SetQuitWhenClosed(bool quitWhenClosed);
    // Makes view a child that fills the client area and has the keyboard focus.
    void AttachChildView(HWND view);
    // Shows and activates the window; true when it was visible before.
    bool ShowMainWindow();

    HWND GetHandle() const { return window_; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs once the window exists; false makes OpenWindow fail.
    virtual bool OnWindowCreated();
    // Runs when the window goes away (and again from CloseWindow; must be repeatable).
    virtual void OnWindowDestroyed();

private:
    void fitChildView();

    HWND window_ = nullptr;
    HWND childView_ = nullptr;
    bool quitWhenClosed_ = false;
};

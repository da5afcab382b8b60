#pragma once

// Function table of the window frame that the host exports for the application
// library. The library finds it in the running executable at run time, so it links
// against nothing of the host.

class QWidget;

extern "C" {

struct WindowFrameWindowApi {
    // True once the host has configured the frame (before any window exists).
    bool (*isLoaded)();
    // The top-level window, or nullptr while none exists.
    QWidget* (*windowHandle)();
    // Until showing is allowed, every attempt to show the window is ignored.
    void (*setShowAllowed)(bool allowed);
    // Size limits in logical pixels; 0 x 0 removes the limit.
    void (*setMinimumSize)(int width, int height);
    void (*setMaximumSize)(int width, int height);
};

struct WindowFrameDragApi {
    // Moves the window with the mouse, like dragging a system caption.
    void (*startDragging)();
};

struct WindowFrameApi {
    const WindowFrameWindowApi* window;
    const WindowFrameDragApi* drag;
};

using GetWindowFrameApiFunction = const WindowFrameApi* (*)();

} // extern "C"

inline constexpr const char* kWindowFrameApiSymbol = "getWindowFrameApi";

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The table of the executable this library runs in, or nullptr outside the host.
inline const WindowFrameApi* lookUpWindowFrameApi()
{
#if defined(_WIN32)
    auto get = reinterpret_cast<GetWindowFrameApiFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), kWindowFrameApiSymbol)));
#else
    auto get = reinterpret_cast<GetWindowFrameApiFunction>(dlsym(RTLD_DEFAULT, kWindowFrameApiSymbol));
#endif
    return get ? get() : nullptr;
}

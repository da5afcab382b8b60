// The window frame's function table, exported from the executable for the
// application library.
#include "host_app/window_frame_api.h"

#include "host_app/app_entry.h"
#include "window_frame.h"

namespace {

// Each entry forwards to the singleton, so the table carries no object pointer; an empty width and
// height lift the limit.
const WindowFrameWindowApi kWindowApi{
    [] { return WindowFrame::instance().isConfigured(); },
    [] { return WindowFrame::instance().window(); },
    [](bool allowed) { WindowFrame::instance().setShowAllowed(allowed); },
    [](int width, int height) { WindowFrame::instance().setMinimumSize(QSize(width, height)); },
    [](int width, int height) { WindowFrame::instance().setMaximumSize(QSize(width, height)); },
};

const WindowFrameDragApi kDragApi{
    [] { WindowFrame::instance().startDragging(); },
};

// Both tables have static storage, so the pointer handed out stays valid for the whole process.
const WindowFrameApi kApi{&kWindowApi, &kDragApi};

} // namespace

// C linkage keeps the exported symbol's name unmangled for lookup by name.
extern "C" ZT_EXPORT const WindowFrameApi* getWindowFrameApi()
{
    return &kApi;
}

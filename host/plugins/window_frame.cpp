/*
 * Keeps the process-wide frame state in a function-local static. attach records the window, drops
 * the system frame when configured to, and centres the window on a screen. The size and drag calls
 * act only while a window is attached.
 */
#include "window_frame.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

WindowFrame& WindowFrame::instance()
{
    static WindowFrame frame;
    return frame;
}

void WindowFrame::configure(unsigned flags)
{
    _flags = flags;
    _configured = true;
}

void WindowFrame::attach(QWidget& window)
{
    _window = &window;
    if (_flags & kCustomFrame)
        window.setWindowFlag(Qt::FramelessWindowHint, true);
    // The primary screen is used when the cursor is over no screen.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window.geometry();
        // Only the position changes: a 1280x720 frame centred at (960,540) gets its top-left
        // corner at (320,180).
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void WindowFrame::detach(const QWidget& window)
{
    if (_window == &window)
        _window = nullptr;
}

void WindowFrame::setMinimumSize(QSize size)
{
    // QSize::isEmpty holds when either side is zero or less, so (0,500) removes the whole minimum.
    if (_window)
        _window->setMinimumSize(size.isEmpty() ? QSize(0, 0) : size);
}

void WindowFrame::setMaximumSize(QSize size)
{
    if (_window)
        _window->setMaximumSize(size.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : size);
}

void WindowFrame::startDragging()
{
    if (_window && _window->windowHandle())
        _window->windowHandle()->startSystemMove();
}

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
    flags_ = flags;
    configured_ = true;
}

void WindowFrame::attach(QWidget& window)
{
    window_ = &window;
    if (flags_ & kCustomFrame)
        window.setWindowFlag(Qt::FramelessWindowHint, true);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window.geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void WindowFrame::detach(const QWidget& window)
{
    if (window_ == &window)
        window_ = nullptr;
}

void WindowFrame::setMinimumSize(QSize size)
{
    if (window_)
        window_->setMinimumSize(size.isEmpty() ? QSize(0, 0) : size);
}

void WindowFrame::setMaximumSize(QSize size)
{
    if (window_)
        window_->setMaximumSize(size.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : size);
}

void WindowFrame::startDragging()
{
    if (window_ && window_->windowHandle())
        window_->windowHandle()->startSystemMove();
}

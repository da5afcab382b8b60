/*
 * Applies window commands to a QWidget obtained through a callback; each call does nothing while
 * the callback gives no window. When a WindowFrameApi is given, show permission, size limits and
 * dragging go through it instead of Qt. markReady runs, once, the callbacks that whenReady queued,
 * skipping those whose context no longer holds.
 */
#include "Model/Driver/qt_window_driver.h"

#include "host_app/window_frame_api.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QtWindowDriver::QtWindowDriver(std::function<QWidget*()> window, const WindowFrameApi* frameApi)
    : _window(std::move(window)), _frameApi(frameApi)
{
}

void QtWindowDriver::markReady()
{
    if (_ready)
        return;
    _ready = true;
    if (_frameApi)
        _frameApi->window->setShowAllowed(true);
    // The queue is moved out first: _ready is already set, so a callback that calls whenReady runs
    // at once and the list being walked is left alone.
    auto waiting = std::exchange(_waiting, {});
    for (auto& [context, callback] : waiting)
        if (context)
            callback();
}

void QtWindowDriver::whenReady(QObject* context, std::function<void()> callback)
{
    if (_ready)
        callback();
    else
        _waiting.emplace_back(context, std::move(callback));
}

void QtWindowDriver::show()
{
    QWidget* w = window();
    if (!w)
        return;
    w->show();
    // Out of the tray or behind other windows, it comes to the front.
    w->raise();
    // A dialog open over the window keeps the keyboard: it comes to the front with it.
    QWidget* active = w;
    // The active modal is raised instead when the window is among its parents at any depth.
    if (QWidget* modal = QApplication::activeModalWidget())
        for (QWidget* owner = modal->parentWidget(); owner; owner = owner->parentWidget())
            if (owner == w)
                active = modal;
    active->raise();
    active->activateWindow();
}

void QtWindowDriver::hide()
{
    if (QWidget* w = window())
        w->hide();
}

void QtWindowDriver::restore()
{
    if (QWidget* w = window())
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void QtWindowDriver::minimize()
{
    if (QWidget* w = window())
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void QtWindowDriver::close()
{
    if (QWidget* w = window())
        w->close();
}

void QtWindowDriver::maximizeOrRestore()
{
    QWidget* w = window();
    if (!w)
        return;
    // A fixed-size window stays as it is, as the system leaves it.
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void QtWindowDriver::startDragging()
{
    if (_frameApi) {
        _frameApi->drag->startDragging();
        return;
    }
    // Without a frame API the platform's own move is used, which needs a native window handle.
    if (QWidget* w = window(); w && w->windowHandle())
        w->windowHandle()->startSystemMove();
}

bool QtWindowDriver::isVisible() const
{
    const QWidget* w = window();
    return w && w->isVisible();
}

bool QtWindowDriver::isMinimized() const
{
    const QWidget* w = window();
    return w && w->isMinimized();
}

void QtWindowDriver::setSize(QSize size)
{
    QWidget* w = window();
    if (!w)
        return;
    // The stored limits clamp the request: with minimum 400x300 and maximum 1200x800, 1500x200
    // becomes 1500x300, then 1200x300; an invalid minimum or empty maximum is ignored.
    if (_minimum.isValid())
        size = size.expandedTo(_minimum);
    if (_maximum.isValid() && !_maximum.isEmpty())
        size = size.boundedTo(_maximum);
    w->resize(size);
}

void QtWindowDriver::setMinimumSize(QSize size)
{
    // Recorded for setSize even when the frame API applies it.
    _minimum = size;
    if (_frameApi)
        _frameApi->window->setMinimumSize(size.width(), size.height());
    else if (QWidget* w = window())
        w->setMinimumSize(size);
}

void QtWindowDriver::setMaximumSize(QSize size)
{
    _maximum = size;
    if (_frameApi)
        _frameApi->window->setMaximumSize(size.width(), size.height());
    else if (QWidget* w = window())
        w->setMaximumSize(size);
}

QSize QtWindowDriver::size() const
{
    const QWidget* w = window();
    return w ? w->size() : QSize();
}

void QtWindowDriver::setTitle(const QString& title)
{
    if (QWidget* w = window())
        w->setWindowTitle(title);
}

QString QtWindowDriver::title() const
{
    const QWidget* w = window();
    return w ? w->windowTitle() : QString();
}

QRect QtWindowDriver::rectangle() const
{
    const QWidget* w = window();
    return w ? w->frameGeometry() : QRect();
}

QList<ScreenInfo> QtWindowDriver::screens() const
{
    QList<ScreenInfo> list;
    // Every screen is reported with a scale of 1.0.
    for (const QScreen* screen : QGuiApplication::screens())
        list.append(ScreenInfo{screen->geometry(), screen->availableGeometry(), 1.0});
    return list;
}

void QtWindowDriver::setFrame(QPoint topLeft, QSize size)
{
    QWidget* w = window();
    if (!w)
        return;
    w->resize(size);
    w->move(topLeft);
}

void QtWindowDriver::setBackgroundEffect(QColor color, bool dark)
{
    // The dark flag only concerns the system's own controls, which the frameless window
    // does not draw.
    Q_UNUSED(dark);
    QWidget* w = window();
    if (!w)
        return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    // The palette color is painted only because background filling is turned on.
    w->setAutoFillBackground(true);
}

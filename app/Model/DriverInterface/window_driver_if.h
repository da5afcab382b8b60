#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

// A screen as the window placement sees it.
struct ScreenInfo {
    QRect frame;
    // The work area without the taskbar.
    QRect visibleFrame;
    double scaleFactor = 1.0;

    bool operator==(const ScreenInfo&) const = default;
};

// The operations on the application's one top-level window. Each does nothing while no
// window exists.
class WindowDriverIF {
public:
    virtual ~WindowDriverIF() = default;

    // Runs callback once the first frame has been rendered (from then on showing is
    // allowed); at once when that has happened already. A callback whose context has gone
    // by then is dropped.
    virtual void whenReady(QObject* context, std::function<void()> callback) = 0;
    virtual bool isReady() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Leaves the minimised or maximised state.
    virtual void restore() = 0;
    virtual void minimize() = 0;
    // The system's close command: the application's exit handler decides.
    virtual void close() = 0;
    virtual void maximizeOrRestore() = 0;
    virtual void startDragging() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;

    // Sizes in logical pixels; setSize clamps to the limits.
    virtual void setSize(QSize size) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setMaximumSize(QSize size) = 0;
    virtual QSize size() const = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;

    // The outer rectangle, in the coordinates of the screen list.
    virtual QRect rectangle() const = 0;
    virtual QList<ScreenInfo> screens() const = 0;
    // Top-left in screen coordinates, size in logical pixels.
    virtual void setFrame(QPoint topLeft, QSize size) = 0;

    // The translucent tint behind the application's views.
    virtual void setBackgroundEffect(QColor color, bool dark) = 0;
};

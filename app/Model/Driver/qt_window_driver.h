#pragma once

#include "Model/DriverInterface/window_driver_if.h"

#include <QPointer>
#include <QWidget>

#include <vector>

struct WindowFrameApi;

// The window operations over Qt, through the host's window frame table when the
// application runs inside the host. Qt geometry is already in device-independent pixels,
// so every screen reports a scale factor of 1.
class QtWindowDriver final : public WindowDriverIF {
public:
    // frameApi may be null (outside the host): the window's own Qt operations serve then.
    QtWindowDriver(std::function<QWidget*()> window, const WindowFrameApi* frameApi);

    // The first frame has been rendered: allow showing and run the waiting callbacks.
    void markReady();

    void whenReady(QObject* context, std::function<void()> callback) override;
    bool isReady() const override { return _ready; }
    void show() override;
    void hide() override;
    void restore() override;
    void minimize() override;
    void close() override;
    void maximizeOrRestore() override;
    void startDragging() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    void setSize(QSize size) override;
    void setMinimumSize(QSize size) override;
    void setMaximumSize(QSize size) override;
    QSize size() const override;
    void setTitle(const QString& title) override;
    QString title() const override;
    QRect rectangle() const override;
    QList<ScreenInfo> screens() const override;
    void setFrame(QPoint topLeft, QSize size) override;
    void setBackgroundEffect(QColor color, bool dark) override;

private:
    QWidget* window() const { return _window(); }

    std::function<QWidget*()> _window;
    const WindowFrameApi* _frameApi;
    bool _ready = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> _waiting;
    QSize _minimum;
    QSize _maximum;
};

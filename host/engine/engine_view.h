#pragma once

#include <QWidget>

#include <memory>

// The engine's view: holds the application's root widget and reports frames. A frame
// is one pass of the event loop after the content changed or a redraw was asked for,
// so it also happens while the window is hidden.
class EngineView : public QWidget {
    Q_OBJECT

public:
    explicit EngineView(QSize size);

    // Replaces the content with root (owned from now on) and schedules a frame.
    void setRoot(std::unique_ptr<QWidget> root);
    // Repaints and schedules a frame, also when nothing changed.
    void forceRedraw();

signals:
    void frameRendered();

private:
    void scheduleFrame();

    QWidget* _root = nullptr;
    bool _framePending = false;
};

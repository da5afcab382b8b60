#pragma once

#include "engine_project.h"

#include <QWidget>

#include <memory>

class ViewController;

// The host's one top-level window. Opening it starts the engine with the application
// library, registers the plug-ins and makes the engine's view its child, filling the
// client area. It is shown after the engine's first frame, as far as the window frame
// allows.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

    // Origin and size in logical pixels. False when the engine or its view cannot
    // be created.
    bool openWindow(const QString& title, QPoint origin, QSize size);
    // When set, closing the window ends the event loop with code 0.
    void setQuitWhenClosed(bool quitWhenClosed) { _quitWhenClosed = quitWhenClosed; }
    // Shows the window in its normal state and activates it; true when it was visible before.
    bool showMainWindow();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
#if defined(_WIN32)
    // Follows the user's app theme when Windows reports a colour change.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    bool onWindowCreated();
    void onWindowDestroyed();
    void attachChildView(QWidget* view);

    EngineProject _project;
    std::unique_ptr<ViewController> _viewController;
    QWidget* _childView = nullptr;
    bool _quitWhenClosed = false;
};

#include "host_window.h"

#include "engine_view.h"
#include "register_all_plugins.h"
#include "view_controller.h"
#include "window_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>

#if defined(_WIN32)
#include "system_theme.h"
#endif

HostWindow::HostWindow(EngineProject project) : _project(std::move(project)) {}

HostWindow::~HostWindow()
{
    onWindowDestroyed();
    WindowFrame::instance().detach(*this);
}

bool HostWindow::openWindow(const QString& title, QPoint origin, QSize size)
{
    onWindowDestroyed();
    setWindowTitle(title);
    // Qt scales logical pixels by the screen's factor itself.
    setGeometry(QRect(origin, size));
    WindowFrame::instance().attach(*this);
    create();
    return onWindowCreated();
}

bool HostWindow::onWindowCreated()
{
    _viewController = std::make_unique<ViewController>(size(), _project);
    Engine* engine = _viewController->engine();
    if (!engine || !_viewController->view())
        return false;
    RegisterAllPlugins(*engine);
    attachChildView(_viewController->view());
#if defined(_WIN32)
    ApplySystemTheme(reinterpret_cast<HWND>(winId()));
#endif
    engine->setNextFrameCallback([this] { showMainWindow(); });
    // A frame is due even if the first one came before the callback was set.
    engine->forceRedraw();
    return true;
}

void HostWindow::onWindowDestroyed()
{
    _childView = nullptr;
    _viewController.reset();
}

void HostWindow::attachChildView(QWidget* view)
{
    _childView = view;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->setFocus();
}

bool HostWindow::showMainWindow()
{
    const bool wasVisible = isVisible();
    showNormal();
    activateWindow();
    return wasVisible;
}

void HostWindow::setVisible(bool visible)
{
    // Whatever shows the window, it stays hidden until the application allows it.
    if (visible && !WindowFrame::instance().mayShow())
        return;
    QWidget::setVisible(visible);
}

bool HostWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && _childView) {
        // The view keeps the control it had focused (the window manager may activate the
        // window after the application has put the focus into a field).
        QWidget* focused = focusWidget();
        if (focused != _childView && !_childView->isAncestorOf(focused))
            _childView->setFocus();
    }
    return QWidget::event(event);
}

void HostWindow::resizeEvent(QResizeEvent* event)
{
    if (_childView)
        _childView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Later, not here: the close may come from a widget of the application that is
    // still running the handler that asked for it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            onWindowDestroyed();
            if (_quitWhenClosed)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

#if defined(_WIN32)
bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        ApplySystemTheme(msg->hwnd);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

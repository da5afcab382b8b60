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

HostWindow::HostWindow(EngineProject project)
    : project_(std::move(project))
{
}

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
    viewController_ = std::make_unique<ViewController>(size(), project_);
    Engine* engine = viewController_->engine();
    if (!engine || !viewController_->view())
        return false;
    RegisterAllPlugins(*engine);
    attachChildView(viewController_->view());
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
    childView_ = nullptr;
    viewController_.reset();
}

void HostWindow::attachChildView(QWidget* view)
{
    childView_ = view;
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
    if (event->type() == QEvent::WindowActivate && childView_)
        childView_->setFocus();
    return QWidget::event(event);
}

void HostWindow::resizeEvent(QResizeEvent* event)
{
    if (childView_)
        childView_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Later, not here: the close may come from a widget of the application that is
    // still running the handler that asked for it.
    QMetaObject::invokeMethod(this, [this] {
        onWindowDestroyed();
        if (quitWhenClosed_)
            QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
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

#include "engine_view.h"

#include <QTimer>
#include <QVBoxLayout>

EngineView::EngineView(QSize size)
{
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void EngineView::setRoot(std::unique_ptr<QWidget> root)
{
    delete root_;
    root_ = root.release();
    layout()->addWidget(root_);
    scheduleFrame();
}

void EngineView::forceRedraw()
{
    update();
    scheduleFrame();
}

void EngineView::scheduleFrame()
{
    if (framePending_)
        return;
    framePending_ = true;
    // Queued behind the layout and paint requests that the change posted.
    QTimer::singleShot(0, this, [this] {
        framePending_ = false;
        emit frameRendered();
    });
}

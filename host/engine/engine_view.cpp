/*
 * Holds one root widget in a margin-free layout. Content changes and redraw requests become
 * frameRendered signals, with at most one pending.
 */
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
    // The previous root is deleted before the new one is added, so the layout holds only one.
    delete _root;
    _root = root.release();
    layout()->addWidget(_root);
    scheduleFrame();
}

void EngineView::forceRedraw()
{
    update();
    scheduleFrame();
}

void EngineView::scheduleFrame()
{
    // Several requests before the loop turns produce a single frame.
    if (_framePending)
        return;
    _framePending = true;
    // Queued behind the layout and paint requests that the change posted.
    QTimer::singleShot(0, this, [this] {
        _framePending = false;
        emit frameRendered();
    });
}

/*
 * Collects the visible widgets of a tree that have a size, and names widgets for messages by
 * object name or class name.
 */
#include "tools/shown_widgets.h"

#include <QWidget>

QList<const QWidget*> shownWidgets(const QWidget* root)
{
    QList<const QWidget*> shown;
    QList<const QWidget*> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        // root itself is always kept; the others must be visible relative to root, whatever root's
        // own state on screen.
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        if (widget->width() > 0 && widget->height() > 0)
            shown << widget;
    }
    return shown;
}

QString widgetName(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

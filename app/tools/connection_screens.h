#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

// Renders the connection dialogs in their states, the history rows in theirs and the
// IP-address page, over the context's texts; each picture goes to save under its name.
void renderConnectionScreens(QWidget* context, const std::function<void(const QPixmap&, const QString&)>& save);

#pragma once

#include <QString>

#include <functional>

class QWidget;

// Renders the connection dialogs in their states, the history rows in theirs and the
// IP-address page, over the context's texts; each is handed to save under its name.
void renderConnectionScreens(QWidget* context, const std::function<void(QWidget*, const QString&)>& save);

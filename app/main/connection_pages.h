#pragma once

#include "UI/View/app_body.h"

#include <functional>
#include <memory>

// The connection screens on the main page (code entry, history list, the link to the other
// methods) and the other-connection page, added to the main window's pages.
AppBodyPages withConnectionPages(AppBodyPages pages);

class GoogleAnalyticsManager;
class QLineEdit;

// Builds the tag entry over the save-folder strip's line edit.
std::function<QWidget*(QLineEdit* edit, std::function<void(QString)> onConfirm)> tagTextFieldBuilder(
    std::shared_ptr<GoogleAnalyticsManager> analytics);

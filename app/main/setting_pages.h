#pragma once

#include "UI/View/app_body.h"

// The settings page, the version screen, the save-folder page and the main view's
// save-folder strip over the process-wide services, added to the main window's pages. What
// they leave running when they go (storing, ending their tasks) runs in lastingTasks, which
// the exit awaits.
AppBodyPages withSettingPages(AppBodyPages pages, std::shared_ptr<BackgroundTasks> lastingTasks);

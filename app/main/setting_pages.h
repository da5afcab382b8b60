#pragma once

#include "UI/View/app_body.h"

// The settings page, the version screen and the save-folder page over the process-wide
// services, added to the main window's pages.
AppBodyPages withSettingPages(AppBodyPages pages);

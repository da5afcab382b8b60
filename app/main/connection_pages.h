#pragma once

#include "UI/View/app_body.h"

// The connection screens on the main page (code entry, history list, the link to the other
// methods) and the other-connection page, added to the main window's pages.
AppBodyPages withConnectionPages(AppBodyPages pages);

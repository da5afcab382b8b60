#pragma once

#include "l10n/app_locale.h"

#include <QString>

#include <functional>

class QWidget;

// Renders the first-run pages, the settings, version and save-folder pages and the
// satisfaction survey in one language; each is handed to save under its name.
void renderSettingScreens(const AppLocale& locale, const std::function<void(QWidget*, const QString&)>& save);

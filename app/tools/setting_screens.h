#pragma once

#include "l10n/app_locale.h"

#include <QPixmap>
#include <QString>

#include <functional>

// Renders the first-run pages, the settings, version and save-folder pages and the
// satisfaction survey in one language; each picture goes to save under its name.
void renderSettingScreens(const AppLocale& locale, const std::function<void(const QPixmap&, const QString&)>& save);

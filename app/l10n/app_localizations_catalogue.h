#pragma once
// Creates the language object of a language code ("de", "zh", "zh_Hans", "zh_Hant"), or null
// when the library holds no class for it.

#include "l10n/app_localizations.h"

#include <QStringView>

#include <memory>

std::unique_ptr<AppLocalizations> newAppLocalizations(QStringView code);

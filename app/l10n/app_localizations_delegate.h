#pragma once
// Loader of the text table for a localization scope. Stateless; the one instance is
// AppLocalizations::delegate.

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

#include <memory>

class AppLocalizationsDelegate {
public:
    // True when the locale's language is one of the supported ones; script and region
    // are not looked at.
    bool isSupported(const AppLocale& locale) const;

    // The language object, complete on return. A lookup error reaches the caller.
    std::unique_ptr<AppLocalizations> load(const AppLocale& locale) const;

    // Every instance loads the same texts, so a replaced delegate never forces a reload.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};

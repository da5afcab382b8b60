#pragma once
// Chooses the language object for a locale.

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

#include <memory>
#include <stdexcept>

// Raised for a locale whose language has no texts; it marks a wrong setup, since the UI
// locale is resolved to a supported language before any lookup.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const AppLocale& locale);
};

// The code of the language class for the locale ("de", "zh", "zh_Hans", "zh_Hant"): for zh the
// script picks the traditional (Hant) or simplified (Hans) class, any other script or none the
// plain zh class. The region never takes part. Throws UnsupportedLocaleError.
QString appLocalizationsCode(const AppLocale& locale);

// A new object of the class that appLocalizationsCode chooses. Throws UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale);

/*
 * Decides support from the language code alone and hands loading to lookupAppLocalizations, whose
 * errors pass through unchanged; it never asks for a reload.
 */
#include "l10n/app_localizations_delegate.h"

#include "l10n/lookup_app_localizations.h"
#include "l10n/supported_locales.h"

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    return isSupportedLanguageCode(locale.languageCode());
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const
{
    return false;
}

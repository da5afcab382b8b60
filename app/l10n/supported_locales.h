#pragma once
// The locales the application offers, in the order the UI locale is resolved against them.

#include "l10n/app_locale.h"

#include <QList>

// 35 locales without regions: the 33 languages, then zh with script Hans and with script Hant.
const QList<AppLocale>& supportedLocales();

// True for the 33 language codes of supportedLocales().
bool isSupportedLanguageCode(const QString& languageCode);

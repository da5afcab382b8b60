#pragma once
// Turns the platform's preferred locales into the one UI locale the application runs in.

#include "l10n/app_locale.h"

#include <QList>

#include <optional>

// Best match of the preferred locales against the supported ones: for each preferred locale
// in turn, the same full locale, then the same language and script, then the same language
// and region, then the same language (looking on while the next preferred locale has that
// language too). Without any match the first supported locale.
AppLocale resolveLocaleList(const QList<AppLocale>& preferred, const QList<AppLocale>& supported);

// The UI locale: when a supported locale has the language of `current`, the best match of the
// whole preferred list; otherwise nn and nb give "no", wuu and yue give zh with the script of
// `current`, and anything else, or no current locale, gives "en". The answer always has one
// of the supported language codes.
AppLocale resolveUiLocale(const std::optional<AppLocale>& current, const QList<AppLocale>& preferred,
                          const QList<AppLocale>& supported);

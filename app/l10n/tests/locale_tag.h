#pragma once

#include "l10n/app_locale.h"

#include <QStringView>

// The locale a test names by its language tag.
inline AppLocale tag(const char16_t* text)
{
    return AppLocale::fromLanguageTag(QStringView(text));
}

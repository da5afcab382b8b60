#pragma once
// The toolkit's own texts (context menus of fields, standard buttons and dialogs) in the
// language of the application's texts.

#include "l10n/app_locale.h"

class QObject;
class QTranslator;

// Installs the toolkit's translations for the locale in the application, owned by owner (they
// leave the application with it). Null when the toolkit has none for that language, which then
// keeps the toolkit's English.
QTranslator* installToolkitTranslations(const AppLocale& locale, QObject* owner);

#pragma once

#include "l10n/app_locale.h"

#include <QStringList>

class QWidget;

// The texts under root drawn in another language than the one asked for: a label or button
// showing what another language's table says for a key, where the asked language says
// something else. Each finding names the widget, its text and the language and key it comes
// from. Hidden widgets are not looked at.
QStringList findForeignTexts(const QWidget* root, const AppLocale& asked);

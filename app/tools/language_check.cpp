/*
 * Builds a map from every text the asked language lacks to the locale and key of another table
 * that has it. It then looks up each shown label's or button's text in that map.
 */
#include "tools/language_check.h"

#include "l10n/app_localizations_key_table.h"
#include "l10n/lookup_app_localizations.h"
#include "l10n/supported_locales.h"
#include "tools/shown_widgets.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QSet>

namespace {

// Every text of the other languages' tables that the asked language has nowhere, with where it
// comes from. Texts shared with the asked language (a brand, "OK") prove nothing.
QHash<QString, QString> foreignTexts(const AppLocale& asked)
{
    // Every text the asked language holds under any key, so a text it uses under one key is not
    // foreign under another.
    const auto own = lookupAppLocalizations(asked);
    QSet<QString> owned;
    for (const TextProperty& property : kTextProperties)
        owned.insert((own.get()->*property.read)());
    QHash<QString, QString> foreign;
    // The asked locale, if it is listed, adds nothing, since all its texts are owned. Empty texts
    // are skipped. When several locales share a text, the first locale and key reached keep it.
    for (const AppLocale& locale : supportedLocales()) {
        const auto texts = lookupAppLocalizations(locale);
        for (const TextProperty& property : kTextProperties) {
            const QString text = (texts.get()->*property.read)();
            if (!text.isEmpty() && !owned.contains(text) && !foreign.contains(text))
                foreign.insert(text, locale.identifier() + QLatin1Char(' ') + QLatin1String(property.key));
        }
    }
    return foreign;
}

} // namespace

QStringList findForeignTexts(const QWidget* root, const AppLocale& asked)
{
    const QHash<QString, QString> foreign = foreignTexts(asked);
    QStringList found;
    for (const QWidget* widget : shownWidgets(root)) {
        // Widgets that are neither labels nor buttons keep an empty text. Empty texts never enter
        // the map, so these are never reported.
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        const auto from = foreign.constFind(text);
        // A finding reads as the widget's name, its quoted text, then "drawn in" with the locale
        // identifier and key.
        if (from != foreign.cend())
            found << QStringLiteral("%1 \"%2\": drawn in %3").arg(widgetName(widget), text, *from);
    }
    return found;
}

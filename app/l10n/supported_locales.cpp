/*
 * Builds the application's locale list from a fixed list of 33 bare language codes, making each
 * into an AppLocale with only a language, then appending zh with script Hans and zh with script
 * Hant. Both lists are function-local statics, so each is built once on first use and the returned
 * references stay valid for the rest of the run.
 */
#include "l10n/supported_locales.h"

#include <QStringList>

namespace {

const QStringList& supportedLanguageCodes()
{
    static const QStringList codes{
        u"ar"_qs, u"bg"_qs, u"ca"_qs, u"cs"_qs, u"da"_qs, u"de"_qs, u"el"_qs, u"en"_qs, u"es"_qs, u"fi"_qs, u"fr"_qs,
        u"he"_qs, u"hr"_qs, u"hu"_qs, u"id"_qs, u"it"_qs, u"ja"_qs, u"ko"_qs, u"ms"_qs, u"nl"_qs, u"no"_qs, u"pl"_qs,
        u"pt"_qs, u"ro"_qs, u"ru"_qs, u"sk"_qs, u"sl"_qs, u"sv"_qs, u"th"_qs, u"tr"_qs, u"uk"_qs, u"vi"_qs, u"zh"_qs,
    };
    return codes;
}

} // namespace

const QList<AppLocale>& supportedLocales()
{
    static const QList<AppLocale> locales = [] {
        QList<AppLocale> list;
        for (const QString& code : supportedLanguageCodes())
            list.append(AppLocale(code));
        // The script variants go after the plain zh entry, so plain zh keeps its earlier place in
        // the order.
        list.append(AppLocale(u"zh"_qs, u"Hans"_qs));
        list.append(AppLocale(u"zh"_qs, u"Hant"_qs));
        return list;
    }();
    return locales;
}

bool isSupportedLanguageCode(const QString& languageCode)
{
    // This searches only the bare codes with an exact, case-sensitive match, so a string such as
    // zh_Hans or ZH is not found.
    return supportedLanguageCodes().contains(languageCode);
}

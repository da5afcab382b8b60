/*
 * Chooses the single UI locale from the platform's preferred locales. resolveUiLocale looks only
 * at the language of the current locale: if some supported entry has that language, it hands the
 * whole preferred list to resolveLocaleList; otherwise it maps a few languages onto supported ones
 * or falls back to "en". resolveLocaleList tries looser and looser matches for each preferred
 * locale in turn. firstWhere takes the earliest supported entry that fits, so the order of the
 * supported list settles ties.
 */
#include "l10n/ui_locale_resolution.h"

#include <algorithm>

namespace {

// Returns a copy of the first match in supported order. For example, with sr listed before
// sr-Latn, a plain language match on sr gives sr.
std::optional<AppLocale> firstWhere(const QList<AppLocale>& supported, auto predicate)
{
    const auto it = std::find_if(supported.begin(), supported.end(), predicate);
    if (it == supported.end())
        return std::nullopt;
    return *it;
}

} // namespace

AppLocale resolveLocaleList(const QList<AppLocale>& preferred, const QList<AppLocale>& supported)
{
    // Set by the first preferred locale whose language has any supported entry; the guard below
    // keeps later locales from replacing it. Example: with pt-BR, en, pt-PT the result is pt from
    // pt-BR.
    std::optional<AppLocale> languageMatch;
    for (qsizetype i = 0; i < preferred.size(); ++i) {
        const AppLocale& wanted = preferred[i];
        // The exact match is tried first, so pt-PT picks pt-PT over the plain pt that a language
        // match would give.
        if (auto exact = firstWhere(supported, [&](const AppLocale& s) { return s == wanted; }))
            return *exact;
        // For example, sr-Latn-RS matches sr-Latn here, while sr-Cyrl-RS finds no Cyrl entry and
        // falls through to the language match, sr.
        if (!wanted.scriptCode().isEmpty()) {
            if (auto m = firstWhere(supported, [&](const AppLocale& s) {
                    return s.languageCode() == wanted.languageCode() && s.scriptCode() == wanted.scriptCode();
                }))
                return *m;
        }
        // For example, pt-BR finds no entry with region BR among pt and pt-PT, so only the
        // language match can apply.
        if (!wanted.regionCode().isEmpty()) {
            if (auto m = firstWhere(supported, [&](const AppLocale& s) {
                    return s.languageCode() == wanted.languageCode() && s.regionCode() == wanted.regionCode();
                }))
                return *m;
        }
        if (!languageMatch) {
            languageMatch =
                firstWhere(supported, [&](const AppLocale& s) { return s.languageCode() == wanted.languageCode(); });
        }
        // A following locale of the same language may still match by script or region.
        const bool nextHasSameLanguage =
            i + 1 < preferred.size() && preferred[i + 1].languageCode() == wanted.languageCode();
        // Example: with pt-BR, pt-PT the language match pt is held and the loop goes on, then
        // pt-PT matches exactly. With zh-TW, en, zh-Hant the loop stops at zh, because en breaks
        // the run of that language.
        if (languageMatch && !nextHasSameLanguage)
            return *languageMatch;
    }
    if (languageMatch)
        return *languageMatch;
    // Reached when no preferred language matched, including an empty preferred list. "en" is
    // returned only when supported itself is empty.
    return supported.isEmpty() ? AppLocale(u"en"_qs) : supported.first();
}

AppLocale resolveUiLocale(const std::optional<AppLocale>& current, const QList<AppLocale>& preferred,
                          const QList<AppLocale>& supported)
{
    // With no current locale the preferred list is ignored, so even a list holding "de" gives
    // "en".
    if (!current)
        return AppLocale(u"en"_qs);
    const QString& language = current->languageCode();
    // Only the language of current is checked here, against entries of any script or region.
    const bool languageSupported = std::any_of(supported.begin(), supported.end(),
                                               [&](const AppLocale& s) { return s.languageCode() == language; });
    // For example, de-CH, fr-FR gives de through the language match of de-CH.
    if (languageSupported)
        return resolveLocaleList(preferred, supported);
    // These return a fixed locale without looking at the preferred list, so nn, de gives "no".
    if (language == u"nn" || language == u"nb")
        return AppLocale(u"no"_qs);
    // The script of current is kept: yue-Hant-HK gives zh with Hant, and yue-HK gives zh with no
    // script.
    if (language == u"wuu" || language == u"yue")
        return AppLocale(u"zh"_qs, current->scriptCode());
    // Later preferred locales are never tried, so ga-IE, de-DE gives "en" even though de is
    // supported.
    return AppLocale(u"en"_qs);
}

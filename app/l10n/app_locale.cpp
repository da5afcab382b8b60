/*
 * Parses platform language tags into AppLocale's three parts and joins them back into an
 * underscore identifier. The constructor swaps a deprecated language code for its preferred one,
 * so construction and parsing both yield the canonical form that equality compares.
 */
#include "l10n/app_locale.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// Deprecated two-letter language subtags and their preferred values.
constexpr std::array<std::pair<QStringView, QStringView>, 5> kDeprecatedLanguages{{
    {u"in", u"id"},
    {u"iw", u"he"},
    {u"ji", u"yi"},
    {u"jw", u"jv"},
    {u"mo", u"ro"},
}};

// The match is exact and case-sensitive; fromLanguageTag lower-cases first, so "IW-il" still
// becomes he with region IL.
QString canonicalLanguage(const QString& code)
{
    for (const auto& [deprecated, preferred] : kDeprecatedLanguages) {
        if (code == deprecated)
            return preferred.toString();
    }
    return code;
}

bool isLetters(QStringView s)
{
    for (QChar c : s) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

bool isDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

AppLocale::AppLocale(const QString& languageCode, const QString& scriptCode, const QString& regionCode)
    : _language(canonicalLanguage(languageCode)), _script(scriptCode), _region(regionCode)
{
}

AppLocale AppLocale::fromLanguageTag(QStringView tag)
{
    QString normalized = tag.toString();
    normalized.replace(u'_', u'-');
    // Underscores count as hyphens and empty subtags vanish, so "en__US" parses like "en-US".
    const QStringList subtags = normalized.split(u'-', Qt::SkipEmptyParts);
    QString language = subtags.value(0).toLower();
    QString script;
    QString region;
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString& subtag = subtags[i];
        // A script is taken only as the first subtag after the language, and a region may follow
        // the script or come directly. Anything else, such as a variant, ends the loop and drops
        // the rest: "zh-hant-tw-x" gives zh, Hant and TW.
        if (script.isEmpty() && region.isEmpty() && subtag.size() == 4 && isLetters(subtag)) {
            script = subtag.left(1).toUpper() + subtag.mid(1).toLower();
        } else if (region.isEmpty() &&
                   ((subtag.size() == 2 && isLetters(subtag)) || (subtag.size() == 3 && isDigits(subtag)))) {
            region = subtag.toUpper();
        } else {
            break;
        }
    }
    return AppLocale(language, script, region);
}

QString AppLocale::identifier() const
{
    QString id = _language;
    if (!_script.isEmpty())
        id += u'_' + _script;
    if (!_region.isEmpty())
        id += u'_' + _region;
    return id;
}

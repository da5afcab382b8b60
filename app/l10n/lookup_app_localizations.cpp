/*
 * Maps a locale to its language class code and builds that class, throwing UnsupportedLocaleError
 * when no class fits.
 */
#include "l10n/lookup_app_localizations.h"

#include "l10n/app_localizations_catalogue.h"
#include "l10n/supported_locales.h"

namespace {

std::string unsupportedMessage(const AppLocale& locale)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely "
                          "an issue with the localizations generation tool. Please report it together with a "
                          "small application that shows the problem and the configuration of the text "
                          "generator.")
        .arg(locale.identifier())
        .toStdString();
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale& locale) : std::runtime_error(unsupportedMessage(locale))
{
}

QString appLocalizationsCode(const AppLocale& locale)
{
    const QString& language = locale.languageCode();
    // Checked before support, so zh with Hans or Hant goes straight to its script class, while
    // zh-Latn or zh-TW falls to plain zh; "zh_Hant_TW" gives zh_Hant.
    if (language == u"zh" && (locale.scriptCode() == u"Hans" || locale.scriptCode() == u"Hant"))
        return language + u'_' + locale.scriptCode();
    if (!isSupportedLanguageCode(language))
        throw UnsupportedLocaleError(locale);
    return language;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale)
{
    auto object = newAppLocalizations(appLocalizationsCode(locale));
    // A supported code whose class the catalogue lacks also throws, so the caller never receives
    // null.
    if (!object)
        throw UnsupportedLocaleError(locale);
    return object;
}

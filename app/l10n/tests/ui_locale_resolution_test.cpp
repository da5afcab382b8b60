// From the platform's preferred locales to the UI locale.

#include "l10n/supported_locales.h"
#include "l10n/ui_locale_resolution.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Parses each tag with fromLanguageTag and keeps the list order, which the resolution depends on.
QList<AppLocale> locales(const QStringList& tags)
{
    QList<AppLocale> list;
    for (const QString& t : tags)
        list.append(AppLocale::fromLanguageTag(t));
    return list;
}

} // namespace

// Underscores and any letter case are accepted; the script is title-cased and the region
// upper-cased. The numeric region 419 is kept, iw, in, mo and jw are mapped to other codes, and
// POSIX after the region is dropped. An unsupported language such as yue still parses.
TEST(AppLocale, ParsesPlatformTags)
{
    struct Case {
        const char16_t* tag;
        const char16_t* language;
        const char16_t* script;
        const char16_t* region;
    };
    const Case cases[] = {
        {u"en-US", u"en", u"", u"US"},
        {u"zh-Hant-TW", u"zh", u"Hant", u"TW"},
        {u"zh_hans_cn", u"zh", u"Hans", u"CN"},
        {u"es-419", u"es", u"", u"419"},
        {u"iw-IL", u"he", u"", u"IL"},
        {u"in", u"id", u"", u""},
        {u"mo-MD", u"ro", u"", u"MD"},
        {u"jw", u"jv", u"", u""},
        {u"en-US-POSIX", u"en", u"", u"US"},
        {u"NB-no", u"nb", u"", u"NO"},
        {u"yue-Hant-HK", u"yue", u"Hant", u"HK"},
    };
    for (const Case& c : cases) {
        const AppLocale locale = AppLocale::fromLanguageTag(QStringView(c.tag));
        EXPECT_EQ(locale,
                  AppLocale(QString::fromUtf16(c.language), QString::fromUtf16(c.script), QString::fromUtf16(c.region)))
            << QString::fromUtf16(c.tag).toStdString() << " gave " << locale.identifier().toStdString();
    }
}

// Checks the count, fixed positions such as ar first and en at 7, and that no entry carries a
// region.
TEST(SupportedLocales, ThirtyFiveInOrderWithoutRegions)
{
    const auto& list = supportedLocales();
    ASSERT_EQ(list.size(), 35);
    EXPECT_EQ(list.first(), AppLocale(u"ar"_qs));
    EXPECT_EQ(list[7], AppLocale(u"en"_qs));
    EXPECT_EQ(list[20], AppLocale(u"no"_qs));
    EXPECT_EQ(list[32], AppLocale(u"zh"_qs));
    EXPECT_EQ(list[33], AppLocale(u"zh"_qs, u"Hans"_qs));
    EXPECT_EQ(list[34], AppLocale(u"zh"_qs, u"Hant"_qs));
    for (const AppLocale& locale : list)
        EXPECT_TRUE(locale.regionCode().isEmpty()) << locale.identifier().toStdString();
}

// zh-TW alone gives plain zh, since no supported entry has region TW. Adding zh-Hant next gives
// zh-Hant, because the second locale shares the language; with en in between it stops at zh. nn,
// de gives "no" because only the first locale's language decides the fallback.
TEST(UiLocaleResolution, PlatformLocalesResolveToASupportedOne)
{
    struct Case {
        QStringList preferred; // the first is the platform's current locale
        AppLocale expected;
    };
    const Case cases[] = {
        {{u"en-US"_qs}, AppLocale(u"en"_qs)},
        {{u"de-CH"_qs, u"fr-FR"_qs}, AppLocale(u"de"_qs)},
        {{u"pt-BR"_qs}, AppLocale(u"pt"_qs)},
        {{u"nb-NO"_qs}, AppLocale(u"no"_qs)},
        {{u"nn"_qs, u"de"_qs}, AppLocale(u"no"_qs)},
        {{u"no-NO"_qs}, AppLocale(u"no"_qs)},
        {{u"yue-HK"_qs}, AppLocale(u"zh"_qs)},
        {{u"yue-Hant-HK"_qs}, AppLocale(u"zh"_qs, u"Hant"_qs)},
        {{u"wuu-Hans-CN"_qs}, AppLocale(u"zh"_qs, u"Hans"_qs)},
        {{u"zh-Hant-TW"_qs}, AppLocale(u"zh"_qs, u"Hant"_qs)},
        {{u"zh-Hans-CN"_qs}, AppLocale(u"zh"_qs, u"Hans"_qs)},
        {{u"zh-TW"_qs}, AppLocale(u"zh"_qs)},
        {{u"zh-TW"_qs, u"zh-Hant"_qs}, AppLocale(u"zh"_qs, u"Hant"_qs)},
        {{u"zh-TW"_qs, u"en"_qs, u"zh-Hant"_qs}, AppLocale(u"zh"_qs)},
        {{u"iw-IL"_qs}, AppLocale(u"he"_qs)},
        {{u"in"_qs}, AppLocale(u"id"_qs)},
        {{u"mo"_qs}, AppLocale(u"ro"_qs)},
        {{u"ga-IE"_qs}, AppLocale(u"en"_qs)},
        {{u"ga-IE"_qs, u"de-DE"_qs}, AppLocale(u"en"_qs)},
        {{u"fr-CA"_qs, u"ga"_qs}, AppLocale(u"fr"_qs)},
        {{u"ja"_qs}, AppLocale(u"ja"_qs)},
    };
    for (const Case& c : cases) {
        const auto preferred = locales(c.preferred);
        EXPECT_EQ(resolveUiLocale(preferred.first(), preferred, supportedLocales()), c.expected)
            << c.preferred.join(u' ').toStdString();
    }
}

// A missing current locale gives "en" even when the preferred list names a supported language.
TEST(UiLocaleResolution, NoPlatformLocaleGivesEnglish)
{
    EXPECT_EQ(resolveUiLocale(std::nullopt, {}, supportedLocales()), AppLocale(u"en"_qs));
    EXPECT_EQ(resolveUiLocale(std::nullopt, locales({u"de"_qs}), supportedLocales()), AppLocale(u"en"_qs));
}

// A separate supported list with sr-Latn and pt-PT. sr-Cyrl-RS falls back to plain sr, pt-BR alone
// gives pt, and an empty list gives en as the first supported entry.
TEST(UiLocaleResolution, BestMatchPrefersScriptThenRegionThenLanguage)
{
    const auto supported = locales({u"en"_qs, u"sr"_qs, u"sr-Latn"_qs, u"pt"_qs, u"pt-PT"_qs});
    struct Case {
        QStringList preferred;
        const char16_t* expected;
    };
    const Case cases[] = {
        {{u"sr-Latn-RS"_qs}, u"sr-Latn"},
        {{u"sr-Cyrl-RS"_qs}, u"sr"},
        {{u"pt-PT"_qs}, u"pt-PT"},
        {{u"pt-BR"_qs, u"pt-PT"_qs}, u"pt-PT"},
        {{u"pt-BR"_qs}, u"pt"},
        {{u"pt-BR"_qs, u"en"_qs, u"pt-PT"_qs}, u"pt"},
        {{u"de"_qs}, u"en"},
        {{}, u"en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveLocaleList(locales(c.preferred), supported),
                  AppLocale::fromLanguageTag(QStringView(c.expected)))
            << c.preferred.join(u' ').toStdString();
}

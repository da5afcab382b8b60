// Choosing the language class for a locale, and the delegate that loads it.

#include "l10n/app_localizations_delegate.h"
#include "l10n/app_localizations_zh.h"
#include "l10n/app_localizations_zh_hans.h"
#include "l10n/app_localizations_zh_hant.h"
#include "l10n/lookup_app_localizations.h"
#include "l10n/tests/locale_tag.h"

#include <gtest/gtest.h>

#include <typeinfo>

// Each case pairs a locale with the code of the class chosen, and a failure prints the parsed
// identifier. The cases cover a dropped region (en-GB gives en), the codes iw, in and mo giving
// he, id and ro, and a Chinese script beating the region (zh-Hant-CN gives zh_Hant). An unlisted
// script (zh-Latn) gives plain zh. Letter case and underscores do not matter (EN-gb, ZH_hant).
TEST(LookupAppLocalizations, ChoosesTheClassByLanguageAndChineseScript)
{
    struct Case {
        const char16_t* locale;
        const char16_t* code;
    };
    const Case cases[] = {
        {u"en", u"en"},
        {u"en-GB", u"en"},
        {u"pt-BR", u"pt"},
        {u"ar-EG", u"ar"},
        {u"no", u"no"},
        {u"vi-VN", u"vi"},
        {u"iw", u"he"},
        {u"iw-IL", u"he"},
        {u"in", u"id"},
        {u"mo", u"ro"},
        {u"zh", u"zh"},
        {u"zh-TW", u"zh"},
        {u"zh-Hans", u"zh_Hans"},
        {u"zh-Hans-CN", u"zh_Hans"},
        {u"zh-Hant", u"zh_Hant"},
        {u"zh-Hant-TW", u"zh_Hant"},
        {u"zh-Hant-CN", u"zh_Hant"},
        {u"zh-Latn", u"zh"},
        {u"EN-gb", u"en"},
        {u"ZH_hant", u"zh_Hant"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appLocalizationsCode(tag(c.locale)), QString::fromUtf16(c.code))
            << tag(c.locale).identifier().toStdString();
}

// ji is parsed as yi, and each identifier is written with underscores. rfind with position 0
// checks only the start of the message, so text after the fixed sentence is allowed. ADD_FAILURE
// records a case that did not throw.
TEST(LookupAppLocalizations, UnsupportedLanguageRaisesTheErrorNamingTheLocale)
{
    struct Case {
        const char16_t* locale;
        const char* identifier;
    };
    const Case cases[] = {
        {u"nb", "nb"}, {u"nn-NO", "nn_NO"}, {u"ga-IE", "ga_IE"}, {u"yue-Hant-HK", "yue_Hant_HK"}, {u"ji", "yi"},
    };
    for (const Case& c : cases) {
        try {
            lookupAppLocalizations(tag(c.locale));
            ADD_FAILURE() << c.identifier << " was looked up";
        } catch (const UnsupportedLocaleError& e) {
            const std::string expected = std::string("AppLocalizations.delegate failed to load unsupported locale \"") +
                                         c.identifier +
                                         "\". This is likely an issue with the localizations generation tool.";
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
        }
    }
}

// typeid on the dereferenced result checks the dynamic class. zh-TW gives the plain zh class,
// whose argument text puts "A" inside its sentence. mo and ro-RO give two distinct objects of the
// same class with equal texts.
TEST(LookupAppLocalizations, ReturnsAFreshObjectOfTheChosenClass)
{
    const auto hant = lookupAppLocalizations(tag(u"zh-Hant-HK"));
    const auto hans = lookupAppLocalizations(tag(u"zh-Hans"));
    const auto zh = lookupAppLocalizations(tag(u"zh-TW"));
    EXPECT_EQ(typeid(*hant), typeid(AppLocalizationsZhHant));
    EXPECT_EQ(typeid(*hans), typeid(AppLocalizationsZhHans));
    EXPECT_EQ(typeid(*zh), typeid(AppLocalizationsZh));
    EXPECT_EQ(zh->lzdMenuitemConectNicnamePj(u"A"_qs), u"连接到 A 投影机");

    const auto first = lookupAppLocalizations(tag(u"mo"));
    const auto second = lookupAppLocalizations(tag(u"ro-RO"));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(typeid(*first), typeid(*second));
    EXPECT_EQ(first->lzdBtnCancel(), second->lzdBtnCancel());
}

// Support is decided by language alone: zh-Latn and sv-FI are supported, while nb, nn, yue and und
// are not.
TEST(AppLocalizationsDelegate, SupportsByLanguageOnly)
{
    const AppLocalizationsDelegate& delegate = AppLocalizations::delegate;
    struct Case {
        const char16_t* locale;
        bool supported;
    };
    const Case cases[] = {
        {u"zh", true},  {u"zh-Hant-TW", true}, {u"zh-Latn", true}, {u"sv-FI", true},
        {u"iw", true},  {u"in-ID", true},      {u"mo", true},      {u"nb", false},
        {u"nn", false}, {u"ga-IE", false},     {u"yue-HK", false}, {u"und", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delegate.isSupported(tag(c.locale)), c.supported) << tag(c.locale).identifier().toStdString();
}

// load answers at once with a usable object, and it throws the same error type as the lookup for
// an unsupported locale. shouldReload is false in both directions, even between two separate
// delegates.
TEST(AppLocalizationsDelegate, LoadsAtOnceAndNeverAsksToReload)
{
    const AppLocalizationsDelegate other;
    const auto loaded = AppLocalizations::delegate.load(tag(u"en-US"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lzdBtnOk(), u"OK");
    EXPECT_THROW(AppLocalizations::delegate.load(tag(u"nb-NO")), UnsupportedLocaleError);
    EXPECT_FALSE(AppLocalizations::delegate.shouldReload(other));
    EXPECT_FALSE(other.shouldReload(AppLocalizations::delegate));
}

// The generated language classes against their language files and the rules every
// language shares.

#include "l10n/app_localizations_catalogue.h"
#include "l10n/app_localizations_key_table.h"
#include "l10n/app_localizations_zh.h"
#include "text_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

using namespace l10n_tool;

namespace {

// Marker passed as the argument to every operation. Property texts must never contain it (checked
// per key below), so its position in a result shows where a language puts the argument, and its
// count shows the argument was inserted exactly once.
const QString kArgument = u"{X7}"_qs;

// Converts kBuiltLanguageCodes to QStrings in array order; the first test holds this list to the
// expected 35 codes.
QStringList builtCodes()
{
    QStringList codes;
    for (const char* code : kBuiltLanguageCodes)
        codes.append(QString::fromLatin1(code));
    return codes;
}

// Reads a file under L10N_SOURCE_DIR. A file that cannot be opened is recorded as a non-fatal
// failure and then reads as empty, so the calling test keeps running with no content.
std::string readSource(const QString& relativePath)
{
    QFile file(QStringLiteral(L10N_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << relativePath.toStdString();
    return file.readAll().toStdString();
}

// The key list is parsed once and kept for the whole run. A key's position here is the index into
// LanguageTexts::texts of every parsed language file.
const std::vector<TextKey>& keys()
{
    static const auto list = parseKeyList(readSource(u"text_keys.txt"_qs));
    return list;
}

// Parses texts/<code>.json against the shared key list, so texts[i] of the result belongs to
// keys()[i]; each call reads and parses the file again.
LanguageTexts fileTexts(const QString& code)
{
    return parseLanguageFile(keys(), code.toStdString(), readSource(u"texts/"_qs + code + u".json"_qs));
}

// The eleven keys for which zh_Hant shows the zh text instead of its own file's. As a std::set it
// iterates in sorted order, which std::includes in the Chinese test depends on.
const std::set<std::string> kSharedWithSimplifiedChinese = {
    "lzdApplicationName",    "lzdBtnCancel",        "lzdMenuitemBand_2m",  "lzdMenuitemBand_4m",
    "lzdMenuitemBand_7m",    "lzdMenuitemBand_15m", "lzdMenuitemBand_25m", "lzdMsgUpdate",
    "lzdStrToolBarTlcpStop", "lzdUdAgree",          "lzdUdDisagree",
};

// Every text of one object by key; operations are built around kArgument.
std::map<std::string, QString> textsOf(const AppLocalizations& object)
{
    std::map<std::string, QString> texts;
    // Properties are read through their member pointer; operations below are called with
    // kArgument. Both end up as plain strings in one map, so later checks can treat every key
    // alike.
    for (const TextProperty& p : kTextProperties)
        texts[p.key] = (object.*p.read)();
    for (const TextOperation& o : kTextOperations)
        texts[o.key] = (object.*o.build)(kArgument);
    return texts;
}

// One built class, reduced to its code and its texts by key name; the object itself is dropped
// once textsOf has read it.
struct Language {
    QString code;
    std::map<std::string, QString> texts;
};

// Each call creates and reads a fresh object for every built code. A listed code that the factory
// cannot create is reported and left out, so the calling test goes on with the remaining
// languages.
std::vector<Language> builtLanguages()
{
    std::vector<Language> languages;
    for (const QString& code : builtCodes()) {
        const auto object = newAppLocalizations(code);
        if (!object) {
            ADD_FAILURE() << "no class for built code " << code.toStdString();
            continue;
        }
        languages.push_back({code, textsOf(*object)});
    }
    return languages;
}

} // namespace

// Every expected code, including zh_Hans and zh_Hant as separate classes, must yield an object.
// Missing codes are collected and reported together in one message.
TEST(LanguageClasses, AllThirtyFiveClassesAreBuilt)
{
    const QStringList expected{
        u"ar"_qs, u"bg"_qs, u"ca"_qs, u"cs"_qs, u"da"_qs, u"de"_qs, u"el"_qs,      u"en"_qs,      u"es"_qs,
        u"fi"_qs, u"fr"_qs, u"he"_qs, u"hr"_qs, u"hu"_qs, u"id"_qs, u"it"_qs,      u"ja"_qs,      u"ko"_qs,
        u"ms"_qs, u"nl"_qs, u"no"_qs, u"pl"_qs, u"pt"_qs, u"ro"_qs, u"ru"_qs,      u"sk"_qs,      u"sl"_qs,
        u"sv"_qs, u"th"_qs, u"tr"_qs, u"uk"_qs, u"vi"_qs, u"zh"_qs, u"zh_Hans"_qs, u"zh_Hant"_qs,
    };
    QStringList missing;
    for (const QString& code : expected) {
        if (!newAppLocalizations(code))
            missing.append(code);
    }
    EXPECT_TRUE(missing.isEmpty()) << "language files not merged yet, no class for: "
                                   << missing.join(u", ").toStdString();
    // The built list must hold exactly the expected codes that exist. With 35 expected and 2
    // missing, builtCodes must have 33 entries; a larger count means a class exists for a code
    // outside the list.
    EXPECT_EQ(builtCodes().size(), expected.size() - missing.size()) << "a class for a code outside the list";
}

TEST(LanguageClasses, EveryClassShowsItsFileTextsExactly)
{
    for (const Language& language : builtLanguages()) {
        // zh_Hans has no file of its own: it is the simplified-script class unchanged.
        const QString fileCode = language.code == u"zh_Hans" ? u"zh"_qs : language.code;
        const LanguageTexts own = fileTexts(fileCode);
        // For zh_Hant the shared keys are checked against zh.json and every other key against
        // zh_Hant.json; for all other codes both names refer to the same parsed file.
        const LanguageTexts simplified = language.code == u"zh_Hant" ? fileTexts(u"zh"_qs) : own;
        for (std::size_t i = 0; i < keys().size(); ++i) {
            const TextKey& key = keys()[i];
            const Text& text = kSharedWithSimplifiedChinese.contains(key.name) ? simplified.texts[i] : own.texts[i];
            // An argument key's expected text is the file's before part, then kArgument, then its
            // after part. For example, before "Connect to " and after " projector" give "Connect
            // to {X7} projector". A key without an argument uses only its before part.
            const QString expected =
                key.takesArgument ? QString::fromStdString(text.before) + kArgument + QString::fromStdString(text.after)
                                  : QString::fromStdString(text.before);
            const QString actual = language.texts.at(key.name);
            // Checked separately so that an empty text still fails even when it matches an empty
            // entry in the file.
            EXPECT_FALSE(actual.isEmpty()) << language.code.toStdString() << " " << key.name;
            EXPECT_EQ(actual, expected) << language.code.toStdString() << " " << key.name;
        }
    }
}

TEST(LanguageClasses, ChineseScriptsShareExactlyTheElevenKeys)
{
    const auto zh = newAppLocalizations(u"zh");
    const auto hans = newAppLocalizations(u"zh_Hans");
    const auto hant = newAppLocalizations(u"zh_Hant");
    ASSERT_TRUE(zh && hans && hant);
    // Both script classes must be AppLocalizationsZh objects, and zh_Hans must show exactly the zh
    // texts.
    EXPECT_NE(dynamic_cast<const AppLocalizationsZh*>(hans.get()), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsZh*>(hant.get()), nullptr);
    const auto simplified = textsOf(*zh);
    EXPECT_EQ(textsOf(*hans), simplified);

    // The traditional file holds its own text for every key; only the eleven come from zh.
    const LanguageTexts traditionalFile = fileTexts(u"zh_Hant"_qs);
    const auto traditional = textsOf(*hant);
    std::set<std::string> fromSimplified;
    std::size_t ownTexts = 0;
    for (std::size_t i = 0; i < keys().size(); ++i) {
        const std::string& key = keys()[i].name;
        const Text& fileText = traditionalFile.texts[i];
        const QString own = keys()[i].takesArgument ? QString::fromStdString(fileText.before) + kArgument +
                                                          QString::fromStdString(fileText.after)
                                                    : QString::fromStdString(fileText.before);
        // A key counts as its own when it equals the traditional file's text, and that test runs
        // first, so a key whose file text equals zh's also counts as its own. A key that matches
        // neither text leaves the sum below short of the key count.
        if (traditional.at(key) == own)
            ++ownTexts;
        else if (traditional.at(key) == simplified.at(key))
            fromSimplified.insert(key);
    }
    EXPECT_EQ(ownTexts + fromSimplified.size(), keys().size());
    for (const std::string& key : kSharedWithSimplifiedChinese)
        EXPECT_EQ(traditional.at(key), simplified.at(key)) << key;
    // Only a subset is required, because shared keys whose traditional text equals zh's were
    // already counted as their own. std::includes needs both ranges sorted, which std::set
    // provides.
    EXPECT_TRUE(std::includes(kSharedWithSimplifiedChinese.begin(), kSharedWithSimplifiedChinese.end(),
                              fromSimplified.begin(), fromSimplified.end()));
}

TEST(LanguageClasses, NamesNumbersAndBandwidthsAreTheSameInEveryLanguage)
{
    // Each pair requires the text to contain the part in every language. A key may appear twice,
    // as lzdCap_4Or_6DigitNumber does, once for each digit.
    const std::vector<std::pair<std::string, QString>> contains = {
        {"lzdErrAppVersion1", u"Zelvo Tavlo"_qs},
        {"lzdErrAppVersion2", u"Zelvo Tavlo"_qs},
        {"lzdErrFailedToOpen", u"Zelvo Tavlo"_qs},
        {"lzdMenuitemExitApp", u"Zelvo Tavlo"_qs},
        {"lzdMenuitemOpenApp", u"Zelvo Tavlo"_qs},
        {"lzdMsgDoYouLike", u"Zelvo Tavlo"_qs},
        {"lzdMsgResident_1", u"Zelvo Tavlo"_qs},
        {"lzdErrStrCannotStartDuetoStarting", u"ZELVO Projector"_qs},
        {"lzdMsgResearchUsageSituation1", u"Marun Zelvo Corporation"_qs},
        {"lzdErrConnectionCode", u"10"_qs},
        {"lzdCanPinUpToFourProjectors", u"4"_qs},
        {"lzdCap_4Or_6DigitNumber", u"4"_qs},
        {"lzdCap_4Or_6DigitNumber", u"6"_qs},
    };
    // These keys must be identical in every language, not merely contain the part.
    const std::vector<std::pair<std::string, QString>> equals = {
        {"lzdApplicationName", u"Zelvo Tavlo"_qs}, {"lzdMenuitemBand_2m", u"2Mbps"_qs},
        {"lzdMenuitemBand_4m", u"4Mbps"_qs},       {"lzdMenuitemBand_7m", u"7Mbps"_qs},
        {"lzdMenuitemBand_15m", u"15Mbps"_qs},     {"lzdMenuitemBand_25m", u"25Mbps"_qs},
    };
    for (const Language& language : builtLanguages()) {
        for (const auto& [key, part] : contains)
            EXPECT_TRUE(language.texts.at(key).contains(part)) << language.code.toStdString() << " " << key;
        for (const auto& [key, text] : equals)
            EXPECT_EQ(language.texts.at(key), text) << language.code.toStdString() << " " << key;
    }
}

TEST(LanguageClasses, LayoutMarksFollowTheEnglishTexts)
{
    // English is the reference for every language. The object is dereferenced without a null
    // check, so this test needs the English class to be built.
    const auto english = textsOf(*newAppLocalizations(u"en"));
    for (const Language& language : builtLanguages()) {
        const std::string code = language.code.toStdString();
        for (const auto& [key, text] : language.texts) {
            // Each key must have as many line breaks and '[' labels as its English text, and no
            // text may contain the bullet U+2022.
            EXPECT_EQ(text.count(u'\n'), english.at(key).count(u'\n')) << code << " line breaks in " << key;
            EXPECT_EQ(text.count(u'['), english.at(key).count(u'[')) << code << " labels in " << key;
            EXPECT_FALSE(text.contains(QChar(0x2022))) << code << " bullet in " << key;
        }
        const QString location = language.texts.at("lzdMessageLocationIsOff");
        // The English location message has three list items, each a line break followed by U+30FB,
        // and every language must keep exactly three of them.
        EXPECT_EQ(location.count(u"\n\u30FB"_qs), 3) << code;
        // The bracketed label must be that language's own button text. Renaming the button in one
        // file therefore needs the same change in the sentence that names it.
        EXPECT_TRUE(
            language.texts.at("lzdMsgPrivacyStatement4").contains(u'[' + language.texts.at("lzdUdDisagree") + u']'))
            << code;
        EXPECT_TRUE(language.texts.at("lzdMsgResearchUsageSituation3")
                        .contains(u'[' + language.texts.at("lzdStaticResearchUsageSituation") + u']'))
            << code;
    }
}

TEST(LanguageClasses, EachLanguagePutsTheArgumentWhereItBelongs)
{
    enum class Place { After, Between, First };
    // Index 0 gives First; an argument that ends the text gives After; anything else gives
    // Between. In "Connect to {X7} projector" the index is 11, and 11 plus 4 is not the length 25,
    // so the result is Between.
    const auto placeIn = [](const QString& text) {
        const auto pos = text.indexOf(kArgument);
        if (pos == 0)
            return Place::First;
        return pos + kArgument.size() == text.size() ? Place::After : Place::Between;
    };
    const QStringList nicknameAfter{u"ar"_qs, u"ca"_qs, u"cs"_qs, u"el"_qs, u"es"_qs, u"fr"_qs,
                                    u"he"_qs, u"id"_qs, u"it"_qs, u"pl"_qs, u"pt"_qs, u"ro"_qs,
                                    u"ru"_qs, u"sk"_qs, u"sl"_qs, u"th"_qs, u"vi"_qs};
    const QStringList argumentFirst{u"ja"_qs, u"ko"_qs, u"tr"_qs};
    const std::set<std::string> operations{"lzdMenuitemConectNicnamePj", "lzdMsgLimitConnectionCode3",
                                           "lzdErrConnectionCode", "lzdMsgProjectorCertificateChanged"};
    for (const Language& language : builtLanguages()) {
        const std::string code = language.code.toStdString();
        for (const auto& [key, text] : language.texts)
            EXPECT_EQ(text.count(kArgument), operations.contains(key) ? 1 : 0) << code << " " << key;
        // Nickname placement is fixed per language: After for the 17 listed, First for ja, ko and
        // tr, and Between for every other language.
        const Place nickname = nicknameAfter.contains(language.code)   ? Place::After
                               : argumentFirst.contains(language.code) ? Place::First
                                                                       : Place::Between;
        EXPECT_EQ(placeIn(language.texts.at("lzdMenuitemConectNicnamePj")), nickname) << code;
        EXPECT_EQ(placeIn(language.texts.at("lzdMsgLimitConnectionCode3")),
                  argumentFirst.contains(language.code) ? Place::First : Place::Between)
            << code;
        // Every language puts the minutes inside the connection-code error, never at its start or
        // end.
        EXPECT_EQ(placeIn(language.texts.at("lzdErrConnectionCode")), Place::Between) << code;
    }
}

TEST(LanguageClasses, FixedPartsAroundTheArgumentMatchTheExamples)
{
    struct Case {
        const char16_t* code;
        QString (AppLocalizations::*build)(const QString&) const;
        const char16_t* before;
        const char16_t* after;
    };
    // Each case fixes the exact text on both sides of the argument for one language and one
    // operation. An empty before or after part means the argument starts or ends the text.
    const Case cases[] = {
        {u"de", &AppLocalizations::lzdMenuitemConectNicnamePj, u"Mit ", u" Projektor verbinden"},
        {u"fr", &AppLocalizations::lzdMenuitemConectNicnamePj, u"Connexion au projecteur ", u""},
        {u"ar", &AppLocalizations::lzdMenuitemConectNicnamePj, u"الاتصال بجهاز عرض ", u""},
        {u"he", &AppLocalizations::lzdMenuitemConectNicnamePj, u"התחבר למקרן ", u""},
        {u"ja", &AppLocalizations::lzdMenuitemConectNicnamePj, u"", u"のプロジェクターに接続する"},
        {u"zh", &AppLocalizations::lzdMenuitemConectNicnamePj, u"连接到 ", u" 投影机"},
        {u"zh_Hant", &AppLocalizations::lzdMenuitemConectNicnamePj, u"連接至 ", u" 投影機"},
        {u"ko", &AppLocalizations::lzdMsgLimitConnectionCode3, u"", u"분 후에 다시 시도하십시오."},
        {u"tr", &AppLocalizations::lzdMsgLimitConnectionCode3, u"", u" dakika sonra tekrar deneyin."},
        {u"ar", &AppLocalizations::lzdMsgLimitConnectionCode3, u"أعد المحاولة بعد ", u" دقيقة/دقائق."},
        {u"ja", &AppLocalizations::lzdErrConnectionCode, u"接続コードエラー。10回連続で間違えると",
         u"分ロックします。"},
        {u"hu", &AppLocalizations::lzdErrConnectionCode,
         u"Csatlakozási kóddal kapcsolatos hiba. Ha a csatlakozási kódot egymás után 10 alkalommal hibásan írják be, az alkalmazás ",
         u" percre zárolva lesz."},
    };
    for (const Case& c : cases) {
        const auto object = newAppLocalizations(QStringView(c.code));
        if (!object)
            continue; // reported by AllThirtyFiveClassesAreBuilt
        // The expected text is assembled the same way as in the file test: before part, marker,
        // after part.
        EXPECT_EQ(((*object).*c.build)(kArgument),
                  QString::fromUtf16(c.before) + kArgument + QString::fromUtf16(c.after))
            << QString::fromUtf16(c.code).toStdString();
    }
}

// The build-time checks of the language files and the C++ text the generator writes.

#include "text_class_writer.h"
#include "text_table.h"

#include <gtest/gtest.h>

using namespace l10n_tool;

namespace {

// A sample list with a comment, a blank line, an indented line and one "(arg)" key, shared by
// every test here as the reference for the "xx" files.
const std::vector<TextKey> kKeys =
    parseKeyList("# keys\n\nlzdBtnOk\n  lzdMsgLimitConnectionCode3(arg)\nimxWbMailSend\n");

// Returns the message of the TextTableError, or an empty string when the file is accepted. The
// find-based expectations then fail on a file that should have been rejected.
std::string errorOf(const std::string& json)
{
    try {
        parseLanguageFile(kKeys, "xx", json);
    } catch (const TextTableError& e) {
        return e.what();
    }
    return {};
}

} // namespace

// Keys keep list order, the indented line is trimmed, and "(arg)" is stripped from the name but
// sets takesArgument.
TEST(TextKeyList, ReadsKeysInOrderAndMarksArguments)
{
    ASSERT_EQ(kKeys.size(), 3u);
    EXPECT_EQ(kKeys[0].name, "lzdBtnOk");
    EXPECT_FALSE(kKeys[0].takesArgument);
    EXPECT_EQ(kKeys[1].name, "lzdMsgLimitConnectionCode3");
    EXPECT_TRUE(kKeys[1].takesArgument);
    EXPECT_EQ(kKeys[2].name, "imxWbMailSend");
}

// The three inputs are a name repeated, a list of only a comment, and a line with only the mark.
TEST(TextKeyList, RejectsRepeatedOrMissingKeys)
{
    EXPECT_THROW(parseKeyList("a\nb\na\n"), TextTableError);
    EXPECT_THROW(parseKeyList("# nothing\n"), TextTableError);
    EXPECT_THROW(parseKeyList("(arg)\n"), TextTableError);
}

// A text without an argument stays whole in `before`, including a trailing space and a newline.
// The argument text "{arg}分後" gives an empty `before` and "分後" as `after`.
TEST(LanguageFile, SplitsTheOperationAtItsPlaceholder)
{
    const auto texts = parseLanguageFile(
        kKeys, "xx", R"({"lzdBtnOk": "OK ", "lzdMsgLimitConnectionCode3": "{arg}分後", "imxWbMailSend": "a\nb"})");
    ASSERT_EQ(texts.texts.size(), 3u);
    EXPECT_EQ(texts.texts[0].before, "OK ");
    EXPECT_EQ(texts.texts[1].before, "");
    EXPECT_EQ(texts.texts[1].after, "分後");
    EXPECT_EQ(texts.texts[2].before, "a\nb");
}

// texts[0] holds lzdBtnOk even though it is last in the file, because the texts follow the key
// list.
TEST(LanguageFile, KeyOrderDoesNotMatter)
{
    const auto texts = parseLanguageFile(
        kKeys, "xx", R"({"imxWbMailSend": "S", "lzdMsgLimitConnectionCode3": "T {arg}", "lzdBtnOk": "O"})");
    EXPECT_EQ(texts.texts[0].before, "O");
    EXPECT_EQ(texts.texts[2].before, "S");
}

// Each JSON has one fault. The message must contain the expected part and start with "xx", the
// code passed in errorOf. "lzdBtnOK" differs from a real key only in letter case. The unfinished
// object and the array stop before any key is checked.
TEST(LanguageFile, EachFaultIsReportedWithTheKey)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"lzdMsgLimitConnectionCode3": "{arg}", "imxWbMailSend": "S"})", "missing key lzdBtnOk"},
        {R"({"lzdBtnOk": "O", "lzdMsgLimitConnectionCode3": "{arg}", "imxWbMailSend": "S", "lzdBtnOK": "x"})",
         "unknown key lzdBtnOK"},
        {R"({"lzdBtnOk": "", "lzdMsgLimitConnectionCode3": "{arg}", "imxWbMailSend": "S"})", "lzdBtnOk: empty text"},
        {R"({"lzdBtnOk": "O", "lzdMsgLimitConnectionCode3": "again later", "imxWbMailSend": "S"})",
         "lzdMsgLimitConnectionCode3: needs {arg} exactly once, found 0"},
        {R"({"lzdBtnOk": "O", "lzdMsgLimitConnectionCode3": "{arg} {arg}", "imxWbMailSend": "S"})",
         "lzdMsgLimitConnectionCode3: needs {arg} exactly once, found 2"},
        {R"({"lzdBtnOk": "O {arg}", "lzdMsgLimitConnectionCode3": "{arg}", "imxWbMailSend": "S"})",
         "lzdBtnOk: takes no argument"},
        {R"({"lzdBtnOk": 7, "lzdMsgLimitConnectionCode3": "{arg}", "imxWbMailSend": "S"})", "lzdBtnOk: not a string"},
        {R"({"lzdBtnOk": "O", )", "not valid JSON"},
        {R"(["lzdBtnOk"])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.json);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << "\n  gave: " << error;
        EXPECT_EQ(error.rfind("xx", 0), 0u) << "the message names the file: " << error;
    }
}

// One file with an empty text, two missing keys and one extra key yields all four problems in one
// message.
TEST(LanguageFile, AllFaultsOfAFileAreReportedTogether)
{
    const std::string error = errorOf(R"({"lzdBtnOk": "", "extra": "x"})");
    EXPECT_NE(error.find("lzdBtnOk: empty text"), std::string::npos) << error;
    EXPECT_NE(error.find("missing key lzdMsgLimitConnectionCode3"), std::string::npos) << error;
    EXPECT_NE(error.find("missing key imxWbMailSend"), std::string::npos) << error;
    EXPECT_NE(error.find("unknown key extra"), std::string::npos) << error;
}

TEST(GeneratedCode, StringLiteralsKeepEveryCharacter)
{
    struct Case {
        const char* utf8;
        const char* literal;
    };
    const Case cases[] = {
        {"Save in ", "\"Save in \""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext", "\"line\\nnext\""},
        {"tab\there", "\"tab\\011here\""},
        {"\xE3\x83\xBB"
         "A",
         "\"\\u30FBA\""},                           // KATAKANA MIDDLE DOT
        {"a\xCC\x81", "\"a\\u0301\""},              // combining mark kept apart
        {"\xD7\x94\xD7\x99", "\"\\u05D4\\u05D9\""}, // right-to-left, logical order
        {"\xF0\x9F\x98\x80", "\"\\U0001F600\""},    // outside the BMP
        {"0\xC3\xA9"
         "0",
         "\"0\\u00E90\""}, // fixed-width escape before a digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(cppStringLiteral(c.utf8), c.literal) << c.utf8;
}

// Each underscore-separated part of the code is capitalised in the class name, while the file stem
// is the lower-cased code after "app_localizations_".
TEST(GeneratedCode, ClassAndFileNamesFollowTheCode)
{
    EXPECT_EQ(className("de"), "AppLocalizationsDe");
    EXPECT_EQ(className("zh_Hant"), "AppLocalizationsZhHant");
    EXPECT_EQ(fileStem("zh_Hant"), "app_localizations_zh_hant");
}

// With base code zh and lzdBtnOk inherited, neither the header nor the source mentions lzdBtnOk.
// The other keys are overridden, and the argument key takes a const QString& named argument.
TEST(GeneratedCode, DerivedLanguageLeavesItsInheritedKeysToTheBase)
{
    const auto texts = parseLanguageFile(
        kKeys, "zh_Hant",
        R"({"lzdBtnOk": "確定", "lzdMsgLimitConnectionCode3": "請在 {arg} 分鐘後重試。", "imxWbMailSend": "傳送"})");
    const LanguageClass cls{&texts, "zh", {"lzdBtnOk"}};
    const std::string header = languageHeader(kKeys, cls);
    EXPECT_NE(header.find("class AppLocalizationsZhHant : public AppLocalizationsZh"), std::string::npos);
    EXPECT_EQ(header.find("lzdBtnOk"), std::string::npos) << header;
    EXPECT_NE(header.find("QString imxWbMailSend() const override;"), std::string::npos);
    const std::string source = languageSource(kKeys, cls);
    EXPECT_EQ(source.find("lzdBtnOk"), std::string::npos) << source;
    EXPECT_NE(source.find("QString AppLocalizationsZhHant::lzdMsgLimitConnectionCode3(const QString& argument) const"),
              std::string::npos)
        << source;
}

// Because "{arg}분 후" has an empty part before the placeholder, the generated return begins with
// the argument and has no empty literal in front.
TEST(GeneratedCode, OperationLeavesOutAnEmptyPart)
{
    const auto texts = parseLanguageFile(
        kKeys, "ko", R"({"lzdBtnOk": "확인", "lzdMsgLimitConnectionCode3": "{arg}분 후", "imxWbMailSend": "보내기"})");
    const std::string source = languageSource(kKeys, LanguageClass{&texts, {}, {}});
    EXPECT_NE(source.find("return argument + QStringLiteral("), std::string::npos) << source;
}

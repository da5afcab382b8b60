/*
 * Checks that the process arguments come back as UTF-8 without the program path: on Windows by
 * splitting sample command lines, elsewhere by copying argv from index 1 on.
 */
#include "process_arguments.h"

#include <gtest/gtest.h>

using Arguments = std::vector<std::string>;

#if defined(_WIN32)

TEST(ProcessArgumentsTest, SplitsByWindowsRulesAndDropsTheProgramPath)
{
    struct Case {
        const char16_t* commandLine;
        Arguments expected;
    };
    const Case cases[] = {
        {u"prog.exe", {}},
        {u"prog.exe a \"b c\"", {"a", "b c"}},
        {u"\"C:\\Program Files\\Zelvo Tavlo\\Zelvo Tavlo.exe\" --x", {"--x"}},
        {u"prog.exe \"\" a\\\\\"b c\" d\\e", {"", "a\\b c", "d\\e"}},
        {u"prog.exe \u65e5\u672c \"x\U0001F600\"", {"\xe6\x97\xa5\xe6\x9c\xac", "x\xf0\x9f\x98\x80"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentsFromCommandLine(c.commandLine), c.expected);
}

TEST(ProcessArgumentsTest, AnArgumentThatIsNotValidTextKeepsItsPlaceAsEmpty)
{
    // \xD800 is an unpaired surrogate and not valid UTF-16, so its argument becomes empty but
    // stays between "a" and "c".
    EXPECT_EQ(ArgumentsFromCommandLine(u"prog.exe a \xD800 c"), (Arguments{"a", "", "c"}));
}

#else

TEST(ProcessArgumentsTest, TakesEveryArgumentAfterTheProgramPathInOrder)
{
    const char* none[] = {"prog"};
    EXPECT_EQ(CollectProcessArguments(1, none), Arguments{});
    const char* two[] = {"prog", "a", "b c"};
    EXPECT_EQ(CollectProcessArguments(3, two), (Arguments{"a", "b c"}));
}

#endif

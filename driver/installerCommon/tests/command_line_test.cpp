/*
 * Checks the command-line layer in two steps. SplitCommandLine turns one raw line into an argument
 * vector. ParseCommand then picks a Command from that vector: the word at position 1 must be
 * exactly "-install" or "-uninstall" in any letter case, and at least one argument must follow it.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::wstring>;

TEST(CommandLineTest, SplitsByTheSystemRules)
{
    // A quoted path with a space stays one argument with its quotes dropped, and backslashes pass
    // through unchanged.
    const auto args = SplitCommandLine(LR"("C:\Tools\KRV_DrvInstCommon.exe" -install "C:\a b\drv.inf" ROOT\ZtDev)");
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (Args{LR"(C:\Tools\KRV_DrvInstCommon.exe)", L"-install", LR"(C:\a b\drv.inf)", LR"(ROOT\ZtDev)"}));

    // The pattern markers "=", "*", "@" and a single quote come through as plain text, so the
    // uninstall code sees them exactly as typed.
    const auto patterns = SplitCommandLine(LR"(prog -uninstall =Net * @ROOT\* 'a*b)");
    ASSERT_TRUE(patterns.has_value());
    EXPECT_EQ(*patterns, (Args{L"prog", L"-uninstall", L"=Net", L"*", LR"(@ROOT\*)", L"'a*b"}));
}

TEST(CommandLineTest, CommandWordInAnyCaseNeedsAnArgumentAfterIt)
{
    // Arguments beyond the first after the command word don't change the result. A slash or
    // missing dash, an extra letter, an empty word, or a command word with nothing after it all
    // give None.
    const struct {
        Args args;
        Command expected;
    } cases[] = {
        {{L"prog"}, Command::None},
        {{L"prog", L"-install"}, Command::None},
        {{L"prog", L"-uninstall"}, Command::None},
        {{L"prog", L"-install", L"a.inf"}, Command::Install},
        {{L"prog", L"-install", L"a.inf", L"HW", L"extra"}, Command::Install},
        {{L"prog", L"-INSTALL", L"a.inf", L"HW"}, Command::Install},
        {{L"prog", L"-Install", L"a.inf", L"HW"}, Command::Install},
        {{L"prog", L"-uninstall", L"*"}, Command::Uninstall},
        {{L"prog", L"-UNINSTALL", L"=Net"}, Command::Uninstall},
        {{L"prog", L"-UnInstall", L"x"}, Command::Uninstall},
        {{L"prog", L"-remove", L"x"}, Command::None},
        {{L"prog", L"/install", L"a.inf", L"HW"}, Command::None},
        {{L"prog", L"install", L"a.inf", L"HW"}, Command::None},
        {{L"prog", L"-installs", L"a.inf", L"HW"}, Command::None},
        {{L"prog", L"", L"x"}, Command::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommand(c.args), c.expected) << testing::PrintToString(c.args);
    }
}

} // namespace

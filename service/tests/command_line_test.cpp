/*
 * Table test of FindCommandKeyword. A keyword counts only when it is introduced by "-" or "/" and
 * ends the command line exactly, with case ignored. Trailing spaces, extra words, a space after
 * the sign, a missing sign or an unknown keyword all give None.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, KeywordMustEndTheCommandLine)
{
    // The quoted program path with spaces in the first case is not taken for a keyword. In
    // "/RegServer/Service" the second slash starts a candidate too, and only "Service" reaches the
    // end.
    const struct {
        const char* commandLine;
        CommandKeyword expected;
    } cases[] = {
        {"\"C:\\Program Files\\ZVA_VEXAUTL_ENSV.exe\" -regserver", CommandKeyword::RegServer},
        {"ZVA_VEXAUTL_ENSV.exe /SERVICE", CommandKeyword::Service},
        {"ZVA_VEXAUTL_ENSV.exe -UnregServer", CommandKeyword::UnregServer},
        {"ZVA_VEXAUTL_ENSV.exe /unregserver", CommandKeyword::UnregServer},
        {"ZVA_VEXAUTL_ENSV.exe -RegServer ", CommandKeyword::None},
        {"ZVA_VEXAUTL_ENSV.exe -RegServer now", CommandKeyword::None},
        {"ZVA_VEXAUTL_ENSV.exe -Service -x", CommandKeyword::None},
        {"ZVA_VEXAUTL_ENSV.exe - RegServer", CommandKeyword::None},
        {"ZVA_VEXAUTL_ENSV.exe RegServer", CommandKeyword::None},
        {"ZVA_VEXAUTL_ENSV.exe -Embedding", CommandKeyword::None},
        {"ZVA_VEXAUTL_ENSV.exe", CommandKeyword::None},
        {"", CommandKeyword::None},
        // A hyphen inside the program path makes a candidate that matches nothing.
        {"C:\\zva-tools\\ZVA_VEXAUTL_ENSV.exe -Service", CommandKeyword::Service},
        {"C:\\zva-tools\\ZVA_VEXAUTL_ENSV.exe", CommandKeyword::None},
        // The first of several keywords that reaches the end wins; only one can.
        {"x.exe -Service -RegServer", CommandKeyword::RegServer},
        {"x.exe /RegServer/Service", CommandKeyword::Service},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindCommandKeyword(c.commandLine), c.expected) << c.commandLine;
}

} // namespace

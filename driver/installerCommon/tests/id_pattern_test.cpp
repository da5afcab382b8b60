/*
 * Tests ParseIdPattern and MatchIdPattern. Parsing strips a leading "@", which marks an
 * instance-id pattern, and then a leading single quote, which makes the rest literal. It also
 * notes where the first "*" is. Matching compares an id against the parsed pattern without regard
 * to letter case.
 */
#include "id_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(IdPatternTest, PrefixesAreDroppedAndMarked)
{
    // The markers are taken only in the order "@" then quote, so "'@A" keeps "@A" as text.
    // firstWildcard indexes the stripped pattern: "USB\VID_1*&PID_*" gives 9, and "@ROOT\*" gives
    // 5 in "ROOT\*".
    const struct {
        const wchar_t* argument;
        std::wstring pattern;
        std::optional<std::size_t> firstWildcard;
        bool instanceId;
        // NeedsEnumeration is false only for an instance-id pattern with no wildcard. A hardware
        // id without "*" still needs every device to be read.
        bool needsEnumeration;
    } cases[] = {
        {L"PCI\\VEN_8086", L"PCI\\VEN_8086", std::nullopt, false, true},
        {L"USB\\VID_1*&PID_*", L"USB\\VID_1*&PID_*", 9, false, true},
        {L"*", L"*", 0, false, true},
        {L"@ROOT\\NET\\0000", L"ROOT\\NET\\0000", std::nullopt, true, false},
        {L"@ROOT\\*", L"ROOT\\*", 5, true, true},
        {L"'A*B", L"A*B", std::nullopt, false, true},
        {L"@'ROOT\\A*", L"ROOT\\A*", std::nullopt, true, false},
        {L"'@A", L"@A", std::nullopt, false, true},
        {L"=", L"=", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.argument)));
        const IdPattern parsed = ParseIdPattern(c.argument);
        EXPECT_EQ(parsed.pattern, c.pattern);
        EXPECT_EQ(parsed.firstWildcard, c.firstWildcard);
        EXPECT_EQ(parsed.instanceId, c.instanceId);
        EXPECT_EQ(NeedsEnumeration(parsed), c.needsEnumeration);
    }
}

// Without "*" the whole id must be equal. A trailing "*" matches a prefix and a leading one
// matches a suffix. Each middle segment is taken at its first occurrence after the head, and the
// head and tail may not overlap. Traced on "A*BC*Y" against "AxBBCy": head A, then BC found at
// index 3, then tail y at the end, so it matches.
TEST(IdPatternTest, MatchesIdsWithWildcardsIgnoringCase)
{
    const struct {
        const wchar_t* argument;
        const wchar_t* id;
        bool matches;
    } cases[] = {
        // Hardware ids, whole and exact.
        {L"PCI\\VEN_8086&DEV_1234", L"pci\\ven_8086&dev_1234", true},
        {L"PCI\\VEN_8086", L"PCI\\VEN_8086&DEV_1234", false},
        {L"PCI\\VEN_8086&DEV_1234", L"PCI\\VEN_8086", false},
        // "*" at the end: every id that starts with the text.
        {L"usb\\vid_0a1b*", L"USB\\VID_0A1B&PID_0001&REV_0100", true},
        {L"USB\\VID_0A1B*", L"USB\\VID_0A1B", true},
        {L"USB\\VID_0A1B*", L"USB\\VID_0A1C&PID_0001", false},
        {L"USB\\VID_0A1B*", L"USB\\VID_0A1", false},
        // "*" at the start: every id that ends with the text.
        {L"*&PID_0001", L"USB\\VID_0A1B&PID_0001", true},
        {L"*&pid_0001", L"USB\\VID_0A1B&PID_0001&REV_0100", false},
        // "*" in the middle: a segment is taken at its first full occurrence after the head.
        {L"A*BC*Y", L"AxBBCy", true},
        {L"A*BC*Y", L"AxBxCy", false},
        {L"*A*B", L"xAyAzB", true},
        {L"USB\\*&PID_0001", L"USB\\VID_0A1B&PID_0001", true},
        // Head and tail may not share characters.
        {L"AB*BC", L"ABC", false},
        {L"AB*BC", L"ABBC", true},
        {L"A*BCD", L"ABC", false},
        {L"A**C", L"ABC", true},
        // Compatible ids.
        {L"USB\\Class_03*", L"USB\\CLASS_03&SUBCLASS_01&PROT_02", true},
        // Only "*".
        {L"*", L"ACPI\\PNP0A08", true},
        {L"*", L"", true},
        // Literal: "*" is an ordinary character, case still ignored.
        {L"'ZT\\ODD*ID", L"zt\\odd*id", true},
        {L"'ZT\\ODD*ID", L"ZT\\ODDxID", false},
        {L"'ZT\\ODD*", L"ZT\\ODD_ID", false},
        // Instance ids.
        {L"@ROOT\\*", L"root\\ztclass\\0000", true},
        {L"@ROOT\\*", L"PCI\\VEN_1\\3&11", false},
        {L"@ROOT\\ZTCLASS\\0000", L"ROOT\\ztclass\\0000", true},
    };
    // Each argument is parsed again for every id, and the failure message shows both the argument
    // and the id.
    for (const auto& c : cases) {
        EXPECT_EQ(MatchIdPattern(c.id, ParseIdPattern(c.argument)), c.matches)
            << testing::PrintToString(std::wstring(c.argument)) << " on " << testing::PrintToString(std::wstring(c.id));
    }
}

} // namespace

/*
 * Checks how connection codes are made from a projector name, an optional salt and a suffix, and
 * how a typed code is matched against a list of projectors. The projector helper fills only the
 * PjInfo fields that matching reads, and ids turns a match list into its ids so that both
 * membership and order can be compared. Six-digit codes carry the salt in front, while four-digit
 * codes are compared with the code each projector's own salt gives.
 */
#include "Model/UseCase/connection_code_matching.h"

#include <gtest/gtest.h>

namespace connection_code_matching_test {

// These are default settings. The expected codes below are generated with the suffix "zvt" and
// must match under them, and the last test shows that another suffix breaks that.
const ConnectionCodeSettings kSettings;

// The status defaults to standby, so only the case that still needs a join has to pass one.
PjInfoPtr projector(int id, const QString& name, const QString& salt, bool manual, bool easy,
                    PjStatus status = PjStatus::standby)
{
    auto pj = std::make_shared<PjInfo>();
    pj->id = id;
    pj->name = name;
    pj->randomData = salt;
    pj->isFindManualMode = manual;
    pj->isFindEasyMode = easy;
    pj->pjStatus = status;
    return pj;
}

std::vector<int> ids(const std::vector<PjInfoPtr>& list)
{
    std::vector<int> out;
    for (const auto& pj : list)
        out.push_back(pj->id);
    return out;
}

TEST(ConnectionCodeMatchingTest, HashKeepsOnlyTheRemainderOfTheExactValue)
{
    EXPECT_EQ(djb2HashRemainder(u"abcdefgh"), 4777) << "a 32-bit hash would give 2489";
    // Empty input returns the djb2 start value unchanged. The next check shows that a four-digit
    // code keeps its leading zeros, as in "0042".
    EXPECT_EQ(djb2HashRemainder(u""), 5381);
    EXPECT_EQ(generateConnectionCode(QStringLiteral("P1646"), QString(), false, QStringLiteral("zvt")),
              QStringLiteral("0042"));
}

TEST(ConnectionCodeMatchingTest, CodeIsSaltAndFourDigitsOrFourDigitsAlone)
{
    struct Case {
        QString name;
        QString salt;
        bool six;
        QString code;
    };
    // With six set, the salt comes first, so "12" followed by "2522" gives "122522". In a
    // four-digit code the salt "00012" yields "1594", and no salt yields "9943".
    const std::vector<Case> cases{
        {QStringLiteral("Room A"), QStringLiteral("12"), true, QStringLiteral("122522")},
        {QStringLiteral("Room A"), QStringLiteral("00012"), false, QStringLiteral("1594")},
        {QStringLiteral("Room A"), QString(), false, QStringLiteral("9943")},
        // A character outside the Basic Multilingual Plane counts as its two code units.
        {QStringLiteral("\U0001F4FD"), QString(), false, QStringLiteral("9299")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generateConnectionCode(c.name, c.salt, c.six, QStringLiteral("zvt")), c.code) << c.name.toStdString();
}

TEST(ConnectionCodeMatchingTest, SixDigitCodeSelectsBySaltAndAccessPoint)
{
    const QString code = QStringLiteral("122522"); // "Room A" with the prefix 12
    const QString room = QStringLiteral("Room A");
    struct Case {
        const char* what;
        PjInfoPtr pj;
        bool searchedAccessPoint;
        bool matches;
    };
    // A projector seen on the network (manual) matches only with salt "00012", which the prefix 12
    // stands for, and only if it was also seen in easy mode. One seen only on its access point
    // skips the salt check until an access point has been searched, and after that only
    // needPreConnectSearch bypasses the check.
    const std::vector<Case> cases{
        {"on the network with salt 00012", projector(1, room, "00012", true, true), false, true},
        {"on the network with another salt", projector(2, room, "00013", true, true), false, false},
        {"on the network but not seen on its access point", projector(3, room, "00012", true, false), false, false},
        {"on the network without salt", projector(4, room, "", true, true), false, false},
        {"access point only, before a join: no salt check", projector(5, room, "99999", false, true), false, true},
        {"access point only, after a join: salt checked", projector(6, room, "99999", false, true), true, false},
        {"after a join, still needing the join",
         projector(7, room, "99999", false, true, PjStatus::needPreConnectSearch), true, true},
        {"after a join, right salt", projector(8, room, "00012", false, true), true, true},
        {"another name", projector(9, QStringLiteral("Room B"), "00012", true, true), false, false},
    };
    for (const Case& c : cases) {
        auto matches = matchConnectionCode(code, {c.pj}, c.searchedAccessPoint, kSettings, Logger("test"));
        EXPECT_EQ(matches.size(), c.matches ? 1u : 0u) << c.what;
    }
}

TEST(ConnectionCodeMatchingTest, FourDigitCodeUsesTheProjectorSalt)
{
    const QString room = QStringLiteral("Room A");
    // Four-digit codes ignore the easy-mode flag: projectors 1 and 4 differ only in that flag, and
    // both match.
    const std::vector<PjInfoPtr> list{
        projector(1, room, "00012", true, false),
        projector(2, room, "", true, false), // no salt on the network: skipped
        projector(3, room, "00013", true, false),
        projector(4, room, "00012", true, true),
    };
    EXPECT_EQ(ids(matchConnectionCode(QStringLiteral("1594"), list, false, kSettings, Logger("test"))),
              (std::vector<int>{1, 4}))
        << "same name and salt both match, in list order";
    // The code made without a salt matches nothing, because the projector without a salt is
    // skipped rather than compared.
    EXPECT_TRUE(matchConnectionCode(QStringLiteral("9943"), list, false, kSettings, Logger("test")).empty());
}

TEST(ConnectionCodeMatchingTest, OtherSuffixGivesOtherCodes)
{
    ConnectionCodeSettings other;
    other.connectionCodeSuffix = QStringLiteral("abc");
    auto pj = projector(1, QStringLiteral("Room A"), "00012", true, false);
    // The projector that matches "1594" under the defaults matches nothing once the suffix
    // changes.
    EXPECT_TRUE(matchConnectionCode(QStringLiteral("1594"), {pj}, false, other, Logger("test")).empty());
}

} // namespace connection_code_matching_test

/*
 * Tests the history entry's date text, log text and copyWith against fixed expected values.
 */
#include "Entity/connection_history_info.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionHistoryInfoTest, DateTextWritesTheHourAfterMidnightAs24)
{
    // These times carry no zone, so they are local and toLocalTime() leaves them unchanged. Only
    // the two cases at hour 0 become 24, and seconds are dropped (23:59:59 gives 23:59).
    const std::vector<std::pair<QDateTime, QString>> cases = {
        {QDateTime(QDate(2026, 1, 1), QTime(0, 30)), "01/01 24:30"},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 12)), "03/07 24:12"},
        {QDateTime(QDate(2026, 3, 7), QTime(1, 0)), "03/07 01:00"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "12/31 23:59"},
        {QDateTime(QDate(2026, 10, 9), QTime(12, 5)), "10/09 12:05"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(ConnectionHistoryInfo::formatConnectionDate(time), text) << time.toString(Qt::ISODate).toStdString();
}

TEST(ConnectionHistoryInfoTest, TextFormNamesEveryFieldAndKeepsPercentSigns)
{
    // The name and nickname hold %1 and %2, which arg()-based formatting would change; the
    // expected text shows them kept.
    const ConnectionHistoryInfo info{2,       "EB-%1",   "03/07 24:12", "192.168.0.5", "DIRECT-x",
                                     "AB:CD", "%2 room", true,          false,         -1};
    EXPECT_EQ(info.toString(),
              "ConnectionHistoryInfo(index: 2, pjName: EB-%1, lastConnectionDate: 03/07 24:12, ipAddress: 192.168.0.5, "
              "ssid: DIRECT-x, uniqInfo: AB:CD, nickname: %2 room, isConnectedManual: true, isPinned: false, "
              "pinIndex: -1)");
}

TEST(ConnectionHistoryInfoTest, CopyWithReplacesOnlyTheGivenFields)
{
    const ConnectionHistoryInfo info{0, "PJ", "01/01 24:00", "10.0.0.1", "ssid", "u", "", false, false, -1};
    // Empty braces keep the first six fields and isConnectedManual; nickname, isPinned and
    // pinIndex are replaced.
    const ConnectionHistoryInfo pinned = info.copyWith({}, {}, {}, {}, {}, {}, QString("Hall"), {}, true, 0);
    EXPECT_EQ(pinned, (ConnectionHistoryInfo{0, "PJ", "01/01 24:00", "10.0.0.1", "ssid", "u", "Hall", false, true, 0}));
    EXPECT_FALSE(pinned == info);
    EXPECT_EQ(info.copyWith(), info);
}

} // namespace

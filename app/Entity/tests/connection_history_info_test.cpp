#include "Entity/connection_history_info.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionHistoryInfoTest, DateTextWritesTheHourAfterMidnightAs24)
{
    struct Case {
        QDateTime time;
        QString text;
    };
    const std::vector<Case> cases{
        {QDateTime(QDate(2026, 1, 1), QTime(0, 30)), QStringLiteral("01/01 24:30")},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 12)), QStringLiteral("03/07 24:12")},
        {QDateTime(QDate(2026, 12, 24), QTime(13, 5)), QStringLiteral("12/24 13:05")},
        {QDateTime(QDate(2026, 6, 9), QTime(1, 0)), QStringLiteral("06/09 01:00")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(connectionHistoryDateText(c.time), c.text);
}

TEST(ConnectionHistoryInfoTest, TextFormNamesEveryField)
{
    ConnectionHistoryInfo info;
    info.pjName = QStringLiteral("A");
    EXPECT_EQ(info.toString(),
              QStringLiteral("ConnectionHistoryInfo(index: 0, pjName: A, lastConnectionDate: , ipAddress: , ssid: , "
                             "uniqInfo: , nickname: , isConnectedManual: false, isPinned: false, pinIndex: -1)"));
}

} // namespace

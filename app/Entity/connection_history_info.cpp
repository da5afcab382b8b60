/*
 * Gives the connection-history entry its value operations: changed copies, log text, a round trip
 * through an ordered JSON object, and the short date text kept in lastConnectionDate. toJson
 * writes the ten keys in field order. fromJson reads the same keys through the json_members
 * helpers, so a missing or mistyped key throws and no partial entry is returned.
 * formatConnectionDate is static and uses no entry.
 */
#include "Entity/connection_history_info.h"

#include "Entity/json_members.h"

#include <QStringList>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;
using namespace json_members;

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Each given optional replaces its field, even with an empty string, false or -1; each empty one
// keeps the old value.
ConnectionHistoryInfo ConnectionHistoryInfo::copyWith(std::optional<int> index, std::optional<QString> pjName,
                                                      std::optional<QString> lastConnectionDate,
                                                      std::optional<QString> ipAddress, std::optional<QString> ssid,
                                                      std::optional<QString> uniqInfo, std::optional<QString> nickname,
                                                      std::optional<bool> isConnectedManual,
                                                      std::optional<bool> isPinned, std::optional<int> pinIndex) const
{
    ConnectionHistoryInfo copy = *this;
    if (index)
        copy.index = *index;
    if (pjName)
        copy.pjName = *pjName;
    if (lastConnectionDate)
        copy.lastConnectionDate = *lastConnectionDate;
    if (ipAddress)
        copy.ipAddress = *ipAddress;
    if (ssid)
        copy.ssid = *ssid;
    if (uniqInfo)
        copy.uniqInfo = *uniqInfo;
    if (nickname)
        copy.nickname = *nickname;
    if (isConnectedManual)
        copy.isConnectedManual = *isConnectedManual;
    if (isPinned)
        copy.isPinned = *isPinned;
    if (pinIndex)
        copy.pinIndex = *pinIndex;
    return copy;
}

QString ConnectionHistoryInfo::toString() const
{
    // Joined rather than arg()-formatted, so a '%' in a name is not taken for a placeholder.
    const QStringList fields = {"index: " + QString::number(index),
                                "pjName: " + pjName,
                                "lastConnectionDate: " + lastConnectionDate,
                                "ipAddress: " + ipAddress,
                                "ssid: " + ssid,
                                "uniqInfo: " + uniqInfo,
                                "nickname: " + nickname,
                                "isConnectedManual: " + flagText(isConnectedManual),
                                "isPinned: " + flagText(isPinned),
                                "pinIndex: " + QString::number(pinIndex)};
    return "ConnectionHistoryInfo(" + fields.join(", ") + ")";
}

Json ConnectionHistoryInfo::toJson() const
{
    // The object is created explicitly so the result is an object even before any key is set;
    // ordered_json keeps the keys in insertion order.
    Json json = Json::object();
    json["index"] = index;
    // toStdString() yields UTF-8, and fromJson reads it back with fromStdString().
    json["pjName"] = pjName.toStdString();
    json["lastConnectionDate"] = lastConnectionDate.toStdString();
    json["ipAddress"] = ipAddress.toStdString();
    json["ssid"] = ssid.toStdString();
    json["uniqInfo"] = uniqInfo.toStdString();
    json["nickname"] = nickname.toStdString();
    json["isConnectedManual"] = isConnectedManual;
    json["isPinned"] = isPinned;
    json["pinIndex"] = pinIndex;
    return json;
}

ConnectionHistoryInfo ConnectionHistoryInfo::fromJson(const Json& json)
{
    // A non-object is rejected here so the error names the real cause instead of reporting the
    // first key as missing.
    if (!json.is_object())
        throw std::runtime_error("history entry is not an object");
    ConnectionHistoryInfo info;
    // Numbers are truncated toward zero, so 2.9 becomes 2 and -1.5 becomes -1.
    info.index = integerMember(json, "index");
    info.pjName = textMember(json, "pjName");
    info.lastConnectionDate = textMember(json, "lastConnectionDate");
    info.ipAddress = textMember(json, "ipAddress");
    info.ssid = textMember(json, "ssid");
    info.uniqInfo = textMember(json, "uniqInfo");
    info.nickname = textMember(json, "nickname");
    info.isConnectedManual = flagMember(json, "isConnectedManual");
    info.isPinned = flagMember(json, "isPinned");
    info.pinIndex = integerMember(json, "pinIndex");
    return info;
}

QString ConnectionHistoryInfo::formatConnectionDate(const QDateTime& moment)
{
    // The moment is converted to local time first, so a UTC moment is shown in the machine's zone.
    const QDateTime local = moment.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Only hour 0 is remapped: 00:30 is written as 24:30 on the same date, while 01:00 stays 01.
    const int hour = time.hour() == 0 ? 24 : time.hour();
    // Each part is padded to two digits with '0'. Month 3, day 7, hour 24 and minute 12 give 03/07
    // 24:12; the year and seconds are dropped.
    return QStringLiteral("%1/%2 %3:%4")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

#include "Entity/connection_history_info.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace {

QString text(const nlohmann::json& json, const char* key)
{
    return QString::fromStdString(json.at(key).get_ref<const std::string&>());
}

bool flag(const nlohmann::json& json, const char* key)
{
    return json.at(key).get_ref<const bool&>();
}

int integer(const nlohmann::json& json, const char* key)
{
    const auto& value = json.at(key);
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<int>();
    if (value.is_number_float())
        return static_cast<int>(std::trunc(value.get<double>()));
    throw std::invalid_argument(std::string(key) + " is not a number");
}

std::string utf8(const QString& value)
{
    return value.toStdString();
}

} // namespace

ConnectionHistoryInfo ConnectionHistoryInfo::copyWith(std::optional<int> newIndex, std::optional<QString> newNickname,
                                                      std::optional<bool> newIsPinned,
                                                      std::optional<int> newPinIndex) const
{
    ConnectionHistoryInfo copy = *this;
    if (newIndex)
        copy.index = *newIndex;
    if (newNickname)
        copy.nickname = *newNickname;
    if (newIsPinned)
        copy.isPinned = *newIsPinned;
    if (newPinIndex)
        copy.pinIndex = *newPinIndex;
    return copy;
}

QString ConnectionHistoryInfo::toString() const
{
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    const QStringList fields{
        QStringLiteral("index: ") + QString::number(index),
        QStringLiteral("pjName: ") + pjName,
        QStringLiteral("lastConnectionDate: ") + lastConnectionDate,
        QStringLiteral("ipAddress: ") + ipAddress,
        QStringLiteral("ssid: ") + ssid,
        QStringLiteral("uniqInfo: ") + uniqInfo,
        QStringLiteral("nickname: ") + nickname,
        QStringLiteral("isConnectedManual: ") + b(isConnectedManual),
        QStringLiteral("isPinned: ") + b(isPinned),
        QStringLiteral("pinIndex: ") + QString::number(pinIndex),
    };
    return QStringLiteral("ConnectionHistoryInfo(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

nlohmann::ordered_json ConnectionHistoryInfo::toJson() const
{
    nlohmann::ordered_json json;
    json["index"] = index;
    json["pjName"] = utf8(pjName);
    json["lastConnectionDate"] = utf8(lastConnectionDate);
    json["ipAddress"] = utf8(ipAddress);
    json["ssid"] = utf8(ssid);
    json["uniqInfo"] = utf8(uniqInfo);
    json["nickname"] = utf8(nickname);
    json["isConnectedManual"] = isConnectedManual;
    json["isPinned"] = isPinned;
    json["pinIndex"] = pinIndex;
    return json;
}

ConnectionHistoryInfo ConnectionHistoryInfo::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        throw std::invalid_argument("entry is not an object");
    ConnectionHistoryInfo info;
    info.index = integer(json, "index");
    info.pjName = text(json, "pjName");
    info.lastConnectionDate = text(json, "lastConnectionDate");
    info.ipAddress = text(json, "ipAddress");
    info.ssid = text(json, "ssid");
    info.uniqInfo = text(json, "uniqInfo");
    info.nickname = text(json, "nickname");
    info.isConnectedManual = flag(json, "isConnectedManual");
    info.isPinned = flag(json, "isPinned");
    info.pinIndex = integer(json, "pinIndex");
    return info;
}

QString connectionHistoryDateText(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    const int hour = time.hour() == 0 ? 24 : time.hour();
    return QStringLiteral("%1/%2 %3:%4")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

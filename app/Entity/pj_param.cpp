/*
 * Builds the log text of a found projector, listing every field in declaration order. The engine
 * enumerations are named through their own toString functions.
 */
#include "Entity/pj_param.h"

#include <QStringList>

namespace {

// Writes flag fields as lower-case true or false.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString PjInfo::toString() const
{
    // Joined rather than formatted with arg(), so a name holding "%1" stays as it is.
    const QStringList fields{
        QStringLiteral("id: ") + QString::number(id),
        QStringLiteral("ssid: ") + ssid,
        QStringLiteral("name: ") + name,
        QStringLiteral("ipAddress: ") + ipAddress,
        QStringLiteral("uniqInfo: ") + uniqInfo,
        QStringLiteral("pjStatus: ") + ::toString(pjStatus),
        QStringLiteral("securityType: ") + ::toString(securityType),
        QStringLiteral("needKeyword: ") + flag(needKeyword),
        QStringLiteral("isFindManualMode: ") + flag(isFindManualMode),
        QStringLiteral("isFindEasyMode: ") + flag(isFindEasyMode),
        QStringLiteral("bNetworkPathWireless: ") + flag(bNetworkPathWireless),
        QStringLiteral("randomData: ") + randomData,
        QStringLiteral("otherAppInfo: ") + ::toString(otherAppInfo),
        QStringLiteral("nDorvVersion: ") + QString::number(nDorvVersion),
    };
    // The fields are wrapped in braces, e.g. "PjInfo{id: 3, ssid: , ...}"; an empty string leaves
    // nothing after its colon.
    return QStringLiteral("PjInfo{") + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

/*
 * Turns the bandwidth choice and the option set into log text, and makes changed copies of the
 * immutable option value. copyWith starts from a full copy of this value, so every field whose
 * optional is left empty keeps its current value.
 */
#include "Entity/app_option.h"

#include <array>

QString toString(BandwidthControl band)
{
    // The names follow the enum order, so the enum value is the array index. at() throws
    // std::out_of_range for any value outside the nine enumerators.
    static const std::array<const char*, kBandwidthControlCount> names = {
        "noControl", "mbps4", "mbps2", "mbps1", "kbps512", "kbps256", "mbps7", "mbps15", "mbps25"};
    return QStringLiteral("BandwidthControl.") + QString::fromLatin1(names.at(static_cast<size_t>(band)));
}

AppOption AppOption::copyWith(std::optional<bool> usageSurvey, std::optional<bool> connectAndProjection,
                              std::optional<BandwidthControl> band, std::optional<bool> residentApp,
                              std::optional<bool> showHistory) const
{
    // Calling copyWith() with no arguments therefore returns a value equal to this one.
    AppOption copy = *this;
    if (usageSurvey)
        copy.isUsageSurvey = *usageSurvey;
    if (connectAndProjection)
        copy.isConnectAndProjection = *connectAndProjection;
    if (band)
        copy.projectionBand = *band;
    if (residentApp)
        copy.isResidentApp = *residentApp;
    if (showHistory)
        copy.isShowHistory = *showHistory;
    return copy;
}

QString AppOption::toString() const
{
    const auto flag = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("AppOption(isUsageSurvey: %1, isConnectAndProjection: %2, projectionBand: %3, "
                          "isResidentApp: %4, isShowHistory: %5)")
        .arg(flag(isUsageSurvey), flag(isConnectAndProjection), ::toString(projectionBand), flag(isResidentApp),
             flag(isShowHistory));
}

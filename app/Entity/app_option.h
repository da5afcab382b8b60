#pragma once

#include <QString>

#include <optional>

// Bandwidth choice; the index is what is stored and what the engine library receives.
enum class BandwidthControl { noControl, mbps4, mbps2, mbps1, kbps512, kbps256, mbps7, mbps15, mbps25 };

inline constexpr int kBandwidthControlCount = 9;

QString toString(BandwidthControl band);

// The user options as one immutable value.
struct AppOption {
    bool isUsageSurvey = false;
    bool isConnectAndProjection = false;
    BandwidthControl projectionBand = BandwidthControl::noControl;
    bool isResidentApp = false;
    bool isShowHistory = false;

    bool operator==(const AppOption&) const = default;

    AppOption copyWith(std::optional<bool> usageSurvey = {}, std::optional<bool> connectAndProjection = {},
                       std::optional<BandwidthControl> band = {}, std::optional<bool> residentApp = {},
                       std::optional<bool> showHistory = {}) const;
    QString toString() const;
};

#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One projector this PC connected to. An immutable value: a change is a copy.
struct ConnectionHistoryInfo {
    // Position in the stored list, 0 for the most recent connection.
    int index = 0;
    QString pjName;
    // "MM/dd kk:mm" in local time; never parsed back.
    QString lastConnectionDate;
    QString ipAddress;
    QString ssid;
    QString uniqInfo;
    // Empty when none.
    QString nickname;
    // Found by a search of the PC's own network.
    bool isConnectedManual = false;
    bool isPinned = false;
    // -1 when not pinned, else 0..3 in the order of pinning.
    int pinIndex = -1;

    bool operator==(const ConnectionHistoryInfo&) const = default;

    ConnectionHistoryInfo copyWith(std::optional<int> index = {}, std::optional<QString> nickname = {},
                                   std::optional<bool> isPinned = {}, std::optional<int> pinIndex = {}) const;
    QString toString() const;

    // The ten keys in field order.
    nlohmann::ordered_json toJson() const;
    // Throws nlohmann::json::exception or std::invalid_argument when a key is
    // missing or has another type; a fractional index is cut.
    static ConnectionHistoryInfo fromJson(const nlohmann::json& json);
};

// The date text of an entry: "MM/dd kk:mm", the hour after midnight written 24.
QString connectionHistoryDateText(const QDateTime& localTime);

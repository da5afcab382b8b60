#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One entry of the connection history, as stored in "connection_history.json".
struct ConnectionHistoryInfo {
    int index = 0;
    QString pjName;
    QString lastConnectionDate;
    QString ipAddress;
    QString ssid;
    QString uniqInfo;
    QString nickname;
    bool isConnectedManual = false;
    bool isPinned = false;
    int pinIndex = -1;

    bool operator==(const ConnectionHistoryInfo&) const = default;

    ConnectionHistoryInfo copyWith(std::optional<int> index = {}, std::optional<QString> pjName = {},
                                   std::optional<QString> lastConnectionDate = {},
                                   std::optional<QString> ipAddress = {}, std::optional<QString> ssid = {},
                                   std::optional<QString> uniqInfo = {}, std::optional<QString> nickname = {},
                                   std::optional<bool> isConnectedManual = {}, std::optional<bool> isPinned = {},
                                   std::optional<int> pinIndex = {}) const;
    // For log lines only.
    QString toString() const;

    // An object with the ten keys in field order.
    nlohmann::ordered_json toJson() const;
    // Throws std::runtime_error (or a json error) when the value is not an object or a key is
    // missing or of another type; numbers lose their fraction.
    static ConnectionHistoryInfo fromJson(const nlohmann::ordered_json& json);

    // "MM/dd kk:mm" in local time: the hour after midnight is 24, no year.
    static QString formatConnectionDate(const QDateTime& moment);
};

#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// One recent tag as stored in "tag_history.json".
struct TagInfo {
    // As confirmed: not trimmed, may be empty.
    QString name;
    // Position in the stored list counted from 1.
    int id = 0;

    bool operator==(const TagInfo&) const = default;

    // "TagInfo(name: <name>, id: <id>)", for log lines.
    QString toString() const;
    // {"name":..., "id":...} in that order.
    nlohmann::ordered_json toJson() const;
    // Throws when the value is not an object with a string "name" and a numeric "id";
    // a fraction of the id is dropped.
    static TagInfo fromJson(const nlohmann::ordered_json& json);
};

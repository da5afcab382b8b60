/*
 * Converts a recent tag to log text and to and from a two-key JSON object. It reads through
 * json_members, so a malformed entry throws.
 */
#include "Entity/tag_info.h"

#include "Entity/json_members.h"

#include <stdexcept>

QString TagInfo::toString() const
{
    return "TagInfo(name: " + name + ", id: " + QString::number(id) + ")";
}

nlohmann::ordered_json TagInfo::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = name.toStdString();
    json["id"] = id;
    return json;
}

TagInfo TagInfo::fromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        throw std::runtime_error("tag entry is not an object");
    // A braced list evaluates left to right, so name is read before id; an id of 2.5 becomes 2.
    return TagInfo{json_members::textMember(json, "name"), json_members::integerMember(json, "id")};
}

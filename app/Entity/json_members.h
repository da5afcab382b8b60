#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Typed members of a stored JSON object. Each throws std::runtime_error naming the key when
// the member is missing or of another type.
namespace json_members {

QString textMember(const nlohmann::ordered_json& json, const char* key);
bool flagMember(const nlohmann::ordered_json& json, const char* key);
// Any JSON number; a fraction is dropped. A number outside the int range is malformed.
int integerMember(const nlohmann::ordered_json& json, const char* key);

} // namespace json_members

/*
 * Reads typed members of a JSON object. Presence is checked first and type second, so every
 * failure is a std::runtime_error whose message names the key.
 */
#include "Entity/json_members.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace json_members {

namespace {

using Json = nlohmann::ordered_json;

const Json& member(const Json& json, const char* key)
{
    // find() returns end() when the key is absent, and also on a value that is not an object, so
    // both cases report the key as missing.
    const auto it = json.find(key);
    if (it == json.end())
        throw std::runtime_error(std::string("missing key '") + key + "'");
    return *it;
}

} // namespace

QString textMember(const Json& json, const char* key)
{
    const Json& value = member(json, key);
    if (!value.is_string())
        throw std::runtime_error(std::string("'") + key + "' is not a string");
    return QString::fromStdString(value.get<std::string>());
}

bool flagMember(const Json& json, const char* key)
{
    const Json& value = member(json, key);
    if (!value.is_boolean())
        throw std::runtime_error(std::string("'") + key + "' is not a bool");
    return value.get<bool>();
}

int integerMember(const Json& json, const char* key)
{
    const Json& value = member(json, key);
    if (!value.is_number())
        throw std::runtime_error(std::string("'") + key + "' is not a number");
    // Any number is read as double and truncated toward zero, so 7.8 gives 7 and -7.8 gives -7.
    const double number = std::trunc(value.get<double>());
    // The range test is negated so that a NaN, which fails both comparisons, is rejected too; 3e9
    // is also rejected as out of range.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        throw std::runtime_error(std::string("'") + key + "' is out of range");
    return static_cast<int>(number);
}

} // namespace json_members

/*
 * Serialises an ordered_json tree into compact text by a recursive walk that appends to one
 * string, keeping object keys in insertion order. Strings are escaped by writeString and reals go
 * through formatDouble. NaN, infinities and binary values stop the walk with JsonWriteError.
 */
#include "common/json_text.h"

#include "common/num_format.h"

#include <cmath>

namespace {

void writeString(const std::string& text, std::string& out)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void write(const nlohmann::ordered_json& value, std::string& out)
{
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case Type::null:
    // A discarded value is written as null, like an actual null.
    case Type::discarded: out += "null"; break;
    case Type::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Type::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case Type::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case Type::number_float: {
        const double d = value.get<double>();
        // Checked here because formatDouble would otherwise return text such as NaN or Infinity,
        // which is not JSON.
        if (!std::isfinite(d))
            throw JsonWriteError("Cannot write a number that is not finite: " + formatDouble(d));
        out += formatDouble(d);
        break;
    }
    case Type::string: writeString(value.get_ref<const std::string&>(), out); break;
    case Type::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            write(item, out);
        }
        out += ']';
        break;
    }
    case Type::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeString(it.key(), out);
            out += ':';
            write(it.value(), out);
        }
        out += '}';
        break;
    }
    case Type::binary: throw JsonWriteError("Cannot write binary data as JSON.");
    }
}

} // namespace

std::string toCompactJson(const nlohmann::ordered_json& value)
{
    std::string out;
    write(value, out);
    return out;
}

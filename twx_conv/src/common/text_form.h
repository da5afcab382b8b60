/*
 * Builds one-line text forms of the converter's records by overloading textOf for each kind of
 * value: strings as they are, numbers through Num and formatDouble, enums through enumToString,
 * and any type with a toString member through that member. Optionals, variants, vectors and maps
 * call textOf on what they hold, so nesting works to any depth. TextForm gathers a record's fields
 * into the parenthesised form.
 */
#pragma once

#include "common/enum_text.h"
#include "common/num.h"
#include "common/num_format.h"

#include <QByteArray>

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// Text forms of the converter's records: Name(field: value, field: value), lists as [a, b],
// maps as {key: value}, absent values as null, enumeration members as Type.member.
template <typename T>
concept HasTextForm = requires(const T& value)
{
    {
        value.toString()
        } -> std::convertible_to<std::string>;
};

inline std::string textOf(const std::string& text)
{
    return text;
}
inline std::string textOf(const char* text)
{
    return text;
}
inline std::string textOf(const Num& number)
{
    return number.toString();
}
inline std::string textOf(double number)
{
    return formatDouble(number);
}
inline std::string textOf(bool flag)
{
    return flag ? "true" : "false";
}
inline std::string textOf(int number)
{
    return std::to_string(number);
}

template <HasTextForm T>
std::string textOf(const T& record)
{
    return record.toString();
}

template <typename E>
requires std::is_enum_v<E> std::string textOf(E member)
{
    return enumToString(member);
}

// An empty optional is written as null and a present one as its value's text, with no mark that it
// was optional.
template <typename T>
std::string textOf(const std::optional<T>& value)
{
    return value ? textOf(*value) : "null";
}

template <typename... T>
std::string textOf(const std::variant<T...>& value)
{
    // Gives the text of whichever alternative is held, without naming which one.
    return std::visit([](const auto& alternative) { return textOf(alternative); }, value);
}

template <typename T>
std::string textOf(const std::vector<T>& items)
{
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += textOf(items[i]);
    }
    return text + "]";
}

template <typename K, typename V>
std::string textOf(const std::map<K, V>& entries)
{
    std::string text = "{";
    bool first = true;
    // Entries come in the map's key order, so equal maps give the same text.
    for (const auto& [key, value] : entries) {
        if (!first)
            text += ", ";
        first = false;
        text += textOf(key) + ": " + textOf(value);
    }
    return text + "}";
}

// Bytes as the list of their values.
inline std::string textOf(const QByteArray& bytes)
{
    std::string text = "[";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    return text + "]";
}

class TextForm {
public:
    // The opening parenthesis is written now and the closing one only by str, so fields can be
    // added until then.
    explicit TextForm(std::string_view recordName) : _text(recordName) { _text += '('; }

    template <typename T>
    TextForm& field(std::string_view name, const T& value)
    {
        // A comma goes before every field but the first; returning the object lets calls chain.
        if (_hasField)
            _text += ", ";
        _hasField = true;
        _text += name;
        _text += ": ";
        _text += textOf(value);
        return *this;
    }

    std::string str() const { return _text + ")"; }

private:
    std::string _text;
    bool _hasField = false;
};

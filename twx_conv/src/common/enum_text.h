#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Names and value texts of an enumeration, members in index order. Specialise per enumeration:
//   template<> struct EnumText<E> { static constexpr std::string_view type = "E";
//       static constexpr std::array<std::string_view, N> names{...}, values{...}; };
template <typename E>
struct EnumText;

// Text form: the type name, "." and the member name (LengthType.pt).
template <typename E>
std::string enumToString(E member)
{
    return std::string(EnumText<E>::type) + "." + std::string(EnumText<E>::names.at(static_cast<size_t>(member)));
}

// The value text that the member stands for in a document or in JSON.
template <typename E>
std::string_view enumValue(E member)
{
    return EnumText<E>::values.at(static_cast<size_t>(member));
}

// The first member whose value text equals the text exactly.
template <typename E>
std::optional<E> enumFromValue(std::string_view text)
{
    const auto& values = EnumText<E>::values;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == text)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A number kept in the kind in which it was written: an integer stays an integer, a real a real.
// Arithmetic follows the same rule: integer op integer is an integer, anything with a real is real.
class Num {
public:
    constexpr Num() : _value(std::int64_t{0}) {}
    constexpr Num(std::int64_t value) : _value(value) {}
    constexpr Num(int value) : _value(std::int64_t{value}) {}
    constexpr Num(double value) : _value(value) {}

    bool isInt() const { return std::holds_alternative<std::int64_t>(_value); }
    std::optional<std::int64_t> asInt() const;
    double toDouble() const;
    bool isFinite() const;

    // Integer or real number text, surrounding white space ignored; none when the text is no number.
    static std::optional<Num> tryParse(std::string_view text);
    // The number of the text, or 0 when it is none.
    static Num parseOrZero(std::string_view text);

    std::string toString() const;
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const Num&, const Num&) = default;
    friend Num operator+(const Num& a, const Num& b);
    friend Num operator-(const Num& a, const Num& b);
    friend Num operator*(const Num& a, const Num& b);

private:
    std::variant<std::int64_t, double> _value;
};

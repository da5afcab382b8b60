#include "common/num.h"

#include "common/num_format.h"
#include "common/text_split.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

size_t digitRun(std::string_view text, size_t pos)
{
    size_t end = pos;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - pos;
}

std::optional<Num> parseInteger(std::string_view text)
{
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    int base = 10;
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        base = 16;
        body.remove_prefix(2);
        for (char c : body) {
            if (!isHexDigit(c))
                return std::nullopt;
        }
    } else if (body.empty() || digitRun(body, 0) != body.size()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
    if (ec != std::errc() || ptr != body.data() + body.size())
        return std::nullopt;
    constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative && magnitude > maxPositive)
        return std::nullopt;
    if (negative && magnitude > maxPositive + 1)
        return std::nullopt;
    const auto value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return Num(value);
}

// Optional sign, then digits with optional fraction, or a fraction alone, then an optional exponent.
bool isRealText(std::string_view text)
{
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    const size_t intDigits = digitRun(text, pos);
    pos += intDigits;
    size_t fracDigits = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        fracDigits = digitRun(text, pos);
        pos += fracDigits;
    }
    if (intDigits == 0 && fracDigits == 0)
        return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        const size_t expDigits = digitRun(text, pos);
        if (expDigits == 0)
            return false;
        pos += expDigits;
    }
    return pos == text.size();
}

std::optional<Num> parseReal(std::string_view text)
{
    if (text == "NaN")
        return Num(std::numeric_limits<double>::quiet_NaN());
    if (text == "Infinity" || text == "+Infinity")
        return Num(std::numeric_limits<double>::infinity());
    if (text == "-Infinity")
        return Num(-std::numeric_limits<double>::infinity());
    if (!isRealText(text))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow or underflow; strtod gives ±inf or 0.
        return Num(std::strtod(std::string(text).c_str(), nullptr));
    }
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return Num(value);
}

} // namespace

double Num::toDouble() const
{
    if (const auto* i = std::get_if<std::int64_t>(&_value))
        return static_cast<double>(*i);
    return std::get<double>(_value);
}

std::optional<std::int64_t> Num::asInt() const
{
    if (const auto* i = std::get_if<std::int64_t>(&_value))
        return *i;
    return std::nullopt;
}

bool Num::isFinite() const
{
    return isInt() || std::isfinite(std::get<double>(_value));
}

std::optional<Num> Num::tryParse(std::string_view text)
{
    text = trimText(text);
    if (text.empty())
        return std::nullopt;
    if (auto integer = parseInteger(text))
        return integer;
    return parseReal(text);
}

Num Num::parseOrZero(std::string_view text)
{
    return tryParse(text).value_or(Num(0));
}

std::string Num::toString() const
{
    if (const auto* i = std::get_if<std::int64_t>(&_value))
        return std::to_string(*i);
    return formatDouble(std::get<double>(_value));
}

nlohmann::ordered_json Num::toJson() const
{
    if (const auto* i = std::get_if<std::int64_t>(&_value))
        return *i;
    return std::get<double>(_value);
}

namespace {

template <typename IntOp, typename RealOp>
Num combine(const Num& a, const Num& b, IntOp intOp, RealOp realOp)
{
    if (a.isInt() && b.isInt()) {
        std::int64_t result = 0;
        if (!intOp(*a.asInt(), *b.asInt(), &result))
            return Num(result);
    }
    return Num(realOp(a.toDouble(), b.toDouble()));
}

} // namespace

// Integer overflow falls back to a real rather than wrapping.
Num operator+(const Num& a, const Num& b)
{
    return combine(
        a, b, [](auto x, auto y, auto* r) { return __builtin_add_overflow(x, y, r); }, std::plus<double>());
}

Num operator-(const Num& a, const Num& b)
{
    return combine(
        a, b, [](auto x, auto y, auto* r) { return __builtin_sub_overflow(x, y, r); }, std::minus<double>());
}

Num operator*(const Num& a, const Num& b)
{
    return combine(
        a, b, [](auto x, auto y, auto* r) { return __builtin_mul_overflow(x, y, r); }, std::multiplies<double>());
}

#include "common/num.h"

#include "common/num_format.h"
#include "common/text_split.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Runs of digits are read eight bytes at a time: a number may have millions of them.
std::uint64_t word(std::string_view text, size_t pos)
{
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + pos, sizeof w);
    return w;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The length of the run of decimal digits from `pos`.
size_t digitRun(std::string_view text, size_t pos)
{
    size_t end = pos;
    // A byte below '0' borrows, one above '9' carries into its high bit; a word of digits does neither.
    while (end + 8 <= text.size() &&
           !(((word(text, end) - '0' * kEachByte) | (word(text, end) + 0x46 * kEachByte)) & kHighBits))
        end += 8;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - pos;
}

// The length of the run of '0' from `pos`.
size_t zeroRun(std::string_view text, size_t pos)
{
    size_t end = pos;
    while (end + 8 <= text.size() && word(text, end) == '0' * kEachByte)
        end += 8;
    while (end < text.size() && text[end] == '0')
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
    const bool hex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    if (hex) {
        base = 16;
        body.remove_prefix(2);
    }
    // Past 16 hex or 19 decimal digits no int64 is written: a text of millions of digits is
    // not read through for it.
    if (body.size() - zeroRun(body, 0) > (hex ? 16U : 19U))
        return std::nullopt;
    if (hex) {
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

// A real text: optional sign, then digits with optional fraction, or a fraction alone, then an
// optional exponent; where its parts lie.
struct RealText {
    std::string_view whole;
    std::string_view fraction;
    std::string_view exponent; // its digits, after its sign
    bool negativeExponent = false;
};

std::optional<RealText> realText(std::string_view text)
{
    RealText real;
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    real.whole = text.substr(pos, digitRun(text, pos));
    pos += real.whole.size();
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        real.fraction = text.substr(pos, digitRun(text, pos));
        pos += real.fraction.size();
    }
    if (real.whole.empty() && real.fraction.empty())
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            real.negativeExponent = text[pos++] == '-';
        real.exponent = text.substr(pos, digitRun(text, pos));
        if (real.exponent.empty())
            return std::nullopt;
        pos += real.exponent.size();
    }
    if (pos != text.size())
        return std::nullopt;
    return real;
}

// The digits that decide a double: any decimal text reads as the double of its first 767
// significant digits, and of a further digit that is not zero when the ones left out are not
// all zeros (it only breaks ties). A real text of more digits is read as this equivalent, so
// that a number of millions of digits costs a pass over them, not the decimal arithmetic of
// the library's reader.
constexpr size_t kDecidingDigits = 768;
constexpr size_t kLongRealChars = 2 * kDecidingDigits;

std::string shortReal(const RealText& real, bool negative)
{
    std::string out = negative ? "-" : "";
    // The exponent, held far past any double's range: such a value is infinite or zero.
    constexpr std::int64_t kFar = 1'000'000'000;
    std::int64_t exponent = 0;
    for (const char c : real.exponent.substr(zeroRun(real.exponent, 0)).substr(0, 10))
        exponent = std::min(exponent * 10 + (c - '0'), kFar);
    // value = 0.<first><second> x 10^scale, the significant digits before the point, then after it
    std::int64_t scale = real.negativeExponent ? -exponent : exponent;
    std::string_view first = real.whole.substr(zeroRun(real.whole, 0));
    std::string_view second = real.fraction;
    if (first.empty()) {
        const size_t zeros = zeroRun(second, 0);
        scale -= static_cast<std::int64_t>(zeros);
        second.remove_prefix(zeros);
    } else {
        scale += static_cast<std::int64_t>(first.size());
    }
    if (first.empty() && second.empty())
        return out + "0";
    out += "0.";
    const size_t fromFirst = std::min(first.size(), kDecidingDigits);
    out.append(first.substr(0, fromFirst));
    const size_t fromSecond = std::min(second.size(), kDecidingDigits - fromFirst);
    out.append(second.substr(0, fromSecond));
    first.remove_prefix(fromFirst);
    second.remove_prefix(fromSecond);
    if (zeroRun(first, 0) != first.size() || zeroRun(second, 0) != second.size())
        out += '1';
    return out + "e" + std::to_string(scale);
}

std::optional<Num> parseReal(std::string_view text)
{
    if (text == "NaN")
        return Num(std::numeric_limits<double>::quiet_NaN());
    if (text == "Infinity" || text == "+Infinity")
        return Num(std::numeric_limits<double>::infinity());
    if (text == "-Infinity")
        return Num(-std::numeric_limits<double>::infinity());
    const std::optional<RealText> real = realText(text);
    if (!real)
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    std::string shortened;
    if (text.size() > kLongRealChars) {
        shortened = shortReal(*real, text.front() == '-');
        text = shortened;
    }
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

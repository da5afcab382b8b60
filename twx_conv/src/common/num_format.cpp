/*
 * Formats numbers as text. formatDouble rewrites the shortest scientific to_chars output into
 * plain or exponent notation, choosing by where the decimal point falls, and formatGrouped inserts
 * thousands separators.
 */
#include "common/num_format.h"

#include <charconv>
#include <cmath>
#include <string_view>

std::string formatDouble(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits in scientific form: d[.ddd]e±x.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;
    const std::string_view sci(buffer, static_cast<size_t>(end - buffer));
    const size_t ePos = sci.find('e');
    std::string_view mantissa = sci.substr(0, ePos);
    int exponent = 0;
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    std::string result;
    if (mantissa.front() == '-') {
        result += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // position of the decimal point relative to the digits

    // Example: 1500 is 1.5e+03 from to_chars, so digits is 15, k 2 and n 4; k <= n gives 15, two
    // zeros and .0, that is 1500.0.
    if (k <= n && n <= 21) {
        result += digits;
        result.append(static_cast<size_t>(n - k), '0');
        result += ".0";
    } else if (0 < n && n <= 21) {
        result += digits.substr(0, static_cast<size_t>(n));
        result += '.';
        result += digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        result += "0.";
        result.append(static_cast<size_t>(-n), '0');
        result += digits;
    } else {
        result += digits[0];
        if (k > 1) {
            result += '.';
            result += digits.substr(1);
        }
        result += 'e';
        result += (n - 1 >= 0) ? '+' : '-';
        result += std::to_string(std::abs(n - 1));
    }
    return result;
}

std::string formatGrouped(std::int64_t value)
{
    // Negating the minimum int64 overflows, so the magnitude is taken as -(value+1)+1 in unsigned
    // arithmetic: -9223372036854775808 gives 9223372036854775808.
    const std::string plain = std::to_string(value < 0 ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value));
    std::string result = value < 0 ? "-" : "";
    // The first group takes the leftover digits: 1234567 has 7 digits, lead 1, giving 1,234,567.
    const size_t lead = plain.size() % 3 == 0 ? 3 : plain.size() % 3;
    result += plain.substr(0, lead);
    for (size_t i = lead; i < plain.size(); i += 3) {
        result += ',';
        result += plain.substr(i, 3);
    }
    return result;
}

#pragma once

#include <cstdint>
#include <string>

// Shortest text that reads back to the same double, always with a fraction or an exponent:
// 1.0, -0.0, 0.5, 1e-7 below 0.000001, 1e+21 from 1e21 up; "NaN", "Infinity", "-Infinity".
std::string formatDouble(double value);

// Decimal integer with "," between groups of three digits (1,234,567).
std::string formatGrouped(std::int64_t value);

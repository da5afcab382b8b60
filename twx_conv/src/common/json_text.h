#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// A number that is not finite cannot be written as JSON.
class JsonWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compact JSON text: no white space between tokens, reals in their shortest round-trip form
// always with a fraction or an exponent (1.0, -0.0, 1e-7), integers in plain decimal.
// Throws JsonWriteError for NaN or an infinity.
std::string toCompactJson(const nlohmann::ordered_json& value);

#pragma once

#include "common/num.h"
#include "twx2/svg_enums.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Whether a number read from a page is finite and within Twx2Limits::kMaxMagnitude.
bool isUsableNumber(const Num& number);

struct Length {
    LengthType type = LengthType::number;
    Num value;

    static Length number() { return {LengthType::number, Num(0)}; }
    static Length auto_() { return {LengthType::auto_, Num(0)}; }
    // Reads a length attribute text; only an empty text or the default type is accepted.
    // Throws SvgParseException "Unsupported LengthType. <type>".
    static Length fromString(std::string_view text, LengthType defaultType = LengthType::number);

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const Length&, const Length&) = default;
};

struct ViewBox {
    ViewBoxType type = ViewBoxType::none;
    Num minX, minY, width, height;

    static ViewBox none() { return {}; }
    static ViewBox fromString(std::string_view text);

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const ViewBox&, const ViewBox&) = default;
};

struct Color {
    int alpha = 255;
    int red = 0;
    int green = 0;
    int blue = 0;

    static Color black() { return {255, 0, 0, 0}; }
    static Color white() { return {0, 255, 255, 255}; }
    // Only rgb() with percentages is understood; every other text is black.
    // Throws SvgParseException "Unsupported ColorUnit. <part>".
    static Color fromString(std::string_view text);
    static Color fromRGBString(std::string_view text);

    // Six lowercase hexadecimal digits, red, green, blue; alpha is ignored.
    std::string toCodeString() const;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Point {
    Num x, y;

    // "x,y"; any other count of parts gives 0,0.
    static Point fromString(std::string_view text);

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const Point&, const Point&) = default;
};

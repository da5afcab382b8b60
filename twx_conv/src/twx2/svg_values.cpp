/*
 * Turns SVG attribute texts into the page's value types (lengths, view boxes, colours and points)
 * and gives each back as JSON and as a labelled text form. Each reader accepts a narrow form and
 * settles other input quietly where it can: a malformed view box becomes none, a colour other than
 * rgb() becomes black, and a point without exactly one comma becomes 0,0. Unsupported length types
 * and colour units throw SvgParseException instead. isUsableNumber is the shared bound on numbers
 * read from a page.
 */
#include "twx2/svg_values.h"

#include "common/text_form.h"
#include "common/text_split.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <cmath>

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool isUsableNumber(const Num& number)
{
    // NaN and infinities fail isFinite before the magnitude is compared, and a magnitude exactly
    // at the limit passes.
    return number.isFinite() && std::abs(number.toDouble()) <= Twx2Limits::kMaxMagnitude;
}

Length Length::fromString(std::string_view text, LengthType defaultType)
{
    Length length;
    // An empty text takes the caller's default type with 0, so it always passes the type check
    // below.
    if (text.empty()) {
        length = {defaultType, Num(0)};
    } else if (text == "auto") {
        length = auto_();
    } else if (const auto value = Num::tryParse(text)) {
        length = {LengthType::number, *value};
    } else {
        // Walk back over trailing letters: for "12.5px" the walk stops at index 4, so the unit is
        // "px" and the number is "12.5".
        size_t unitStart = text.size();
        while (unitStart > 0 && isAsciiLetter(text[unitStart - 1]))
            --unitStart;
        const std::string_view unit = text.substr(unitStart);
        // A unit that names no LengthType becomes unknown, as does a text with no trailing letters
        // that Num still could not parse.
        length.type =
            unit.empty() ? LengthType::unknown : enumFromValue<LengthType>(unit).value_or(LengthType::unknown);
        // The number is all that precedes the unit, so exponents and signs count (1e3pt is 1000 pt).
        length.value = Num::parseOrZero(text.substr(0, unitStart));
    }
    // With the default type number, only empty and plain numeric texts get through; "auto", "10px"
    // and unknown units all throw.
    if (length.type != defaultType)
        throw SvgParseException("Unsupported LengthType. " + enumToString(length.type));
    return length;
}

nlohmann::ordered_json Length::toJson() const
{
    return {{"type", enumValue(type)}, {"value", value.toJson()}};
}

ViewBox ViewBox::fromString(std::string_view text)
{
    // Splitting into at most 5 parts lets a text with more than four values show up as a fifth
    // part, so it is refused rather than merged. Commas are tried before spaces.
    auto parts = splitText(text, ',', 5);
    if (parts.size() != 4)
        parts = splitText(text, ' ', 5);
    if (parts.size() != 4)
        return none();
    // Parts that do not parse read as 0 rather than refusing the view box.
    return {ViewBoxType::specify, Num::parseOrZero(parts[0]), Num::parseOrZero(parts[1]), Num::parseOrZero(parts[2]),
            Num::parseOrZero(parts[3])};
}

nlohmann::ordered_json ViewBox::toJson() const
{
    return {{"type", enumValue(type)},
            {"minX", minX.toJson()},
            {"minY", minY.toJson()},
            {"width", width.toJson()},
            {"height", height.toJson()}};
}

Color Color::fromString(std::string_view text)
{
    if (!text.starts_with("rgb"))
        return black();
    return fromRGBString(text);
}

Color Color::fromRGBString(std::string_view text)
{
    // The wrapper is stripped only when both "rgb(" and ")" are present; otherwise the text is
    // split as it stands.
    if (text.starts_with("rgb(") && text.ends_with(")"))
        text = text.substr(4, text.size() - 5);
    // A fourth component appears as a fourth part, which gives black.
    const auto parts = splitText(text, ',', 4);
    if (parts.size() != 3)
        return black();
    int components[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        const std::string_view part = trimText(parts[i]);
        if (!part.ends_with('%'))
            throw SvgParseException("Unsupported ColorUnit. " + std::string(part));
        const auto percent = Num::tryParse(part.substr(0, part.size() - 1));
        // A percentage that does not parse counts as 100%; 50% gives 127.5, which is truncated to
        // 127.
        const double scaled = (percent ? percent->toDouble() : 100.0) / 100 * 255;
        // Clamping before the truncation also settles infinities; NaN counts as 0.
        components[i] = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    }
    return {255, components[0], components[1], components[2]};
}

std::string Color::toCodeString() const
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string code;
    for (const int component : {red, green, blue}) {
        // Each component gives two digits from its low byte: 127 gives "7f" and 255 gives "ff".
        code += kHex[(component >> 4) & 0xf];
        code += kHex[component & 0xf];
    }
    return code;
}

nlohmann::ordered_json Color::toJson() const
{
    return {{"alpha", alpha}, {"red", red}, {"green", green}, {"blue", blue}};
}

Point Point::fromString(std::string_view text)
{
    // Exactly two parts: one comma. Read in place, as a page may hold hundreds of thousands.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return {};
    // Each side that does not parse reads as 0, so "a,5" gives 0,5.
    return {Num::parseOrZero(text.substr(0, comma)), Num::parseOrZero(text.substr(comma + 1))};
}

nlohmann::ordered_json Point::toJson() const
{
    return {{"x", x.toJson()}, {"y", y.toJson()}};
}

std::string Length::toString() const
{
    return TextForm("Length").field("type", type).field("value", value).str();
}

std::string ViewBox::toString() const
{
    return TextForm("ViewBox")
        .field("type", type)
        .field("minX", minX)
        .field("minY", minY)
        .field("width", width)
        .field("height", height)
        .str();
}

std::string Color::toString() const
{
    return TextForm("Color").field("alpha", alpha).field("red", red).field("green", green).field("blue", blue).str();
}

std::string Point::toString() const
{
    return TextForm("Point").field("x", x).field("y", y).str();
}

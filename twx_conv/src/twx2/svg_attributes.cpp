#include "twx2/svg_attributes.h"

#include "common/json_list.h"
#include "common/text_form.h"
#include "common/text_split.h"
#include "twx_conv/exceptions.h"

#include <cmath>
#include <numbers>

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '|';
}

bool isValueChar(char c)
{
    return (c >= '0' && c <= '9') || c == '|' || c == '-' || c == '.' || c == ',' || c == ' ';
}

struct Piece {
    std::string_view name;
    std::string_view values;
};

// Every non-overlapping piece name(values), left to right; other text is passed over.
std::vector<Piece> findPieces(std::string_view text)
{
    std::vector<Piece> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        if (!isNameChar(text[pos])) {
            ++pos;
            continue;
        }
        size_t nameEnd = pos;
        while (nameEnd < text.size() && isNameChar(text[nameEnd]))
            ++nameEnd;
        // A start inside this name run would fail at the same place, so skip past it on failure.
        if (nameEnd >= text.size() || text[nameEnd] != '(') {
            pos = nameEnd;
            continue;
        }
        size_t valuesEnd = nameEnd + 1;
        while (valuesEnd < text.size() && isValueChar(text[valuesEnd]))
            ++valuesEnd;
        if (valuesEnd == nameEnd + 1 || valuesEnd >= text.size() || text[valuesEnd] != ')') {
            pos = nameEnd;
            continue;
        }
        pieces.push_back({text.substr(pos, nameEnd - pos), text.substr(nameEnd + 1, valuesEnd - nameEnd - 1)});
        pos = valuesEnd + 1;
    }
    return pieces;
}

} // namespace

nlohmann::ordered_json StrokeDasharrayAttribute::toJson() const
{
    return {{"type", enumValue(type)}, {"values", jsonList(values)}};
}

nlohmann::ordered_json StrokeAttribute::toJson() const
{
    return {{"color", color.toJson()},       {"dasharray", dasharray.toJson()}, {"dashoffset", dashoffset.toJson()},
            {"linecap", enumValue(linecap)}, {"linejoin", enumValue(linejoin)}, {"miterlimit", miterlimit.toJson()},
            {"opacity", opacity.toJson()},   {"width", width.toJson()}};
}

nlohmann::ordered_json FillAttribute::toJson() const
{
    return {{"color", color.toJson()}, {"opacity", opacity.toJson()}, {"rule", enumValue(rule)}, {"noneFlg", noneFlg}};
}

TransformMatrix TransformMatrix::fromString(std::string_view values)
{
    const auto parts = splitText(values, ',');
    if (parts.size() != 6)
        throw SvgTransformParseException("Transform-matrix method requires 6 specified values.");
    return {TransformMethod::matrix,    Num::parseOrZero(parts[0]), Num::parseOrZero(parts[1]),
            Num::parseOrZero(parts[2]), Num::parseOrZero(parts[3]), Num::parseOrZero(parts[4]),
            Num::parseOrZero(parts[5])};
}

double TransformMatrix::scale() const
{
    const double av = a.toDouble();
    const double cv = c.toDouble();
    return std::sqrt(av * av + cv * cv);
}

double TransformMatrix::rotationDegrees() const
{
    const double degrees = std::acos(a.toDouble() / scale()) * 180 / std::numbers::pi;
    return b.toDouble() > 0 ? degrees : -degrees;
}

bool TransformMatrix::hasUsableGeometry() const
{
    const double s = scale();
    return std::isfinite(s) && s > 0 && std::isfinite(rotationDegrees());
}

nlohmann::ordered_json TransformMatrix::toJson() const
{
    return {{"method", enumValue(method)},
            {"a", a.toJson()},
            {"b", b.toJson()},
            {"c", c.toJson()},
            {"d", d.toJson()},
            {"e", e.toJson()},
            {"f", f.toJson()}};
}

TransformAttribute TransformAttribute::fromString(std::string_view text)
{
    const auto pieces = findPieces(text);
    if (pieces.empty())
        throw SvgTransformParseException("There are no specified values that can be parsed.");
    TransformAttribute attribute;
    for (const auto& piece : pieces) {
        const auto method = enumFromValue<TransformMethod>(piece.name);
        if (method != TransformMethod::matrix) {
            throw SvgTransformParseException("Unsupported TransformMethod name. (" +
                                             (method ? enumToString(*method) : std::string("null")) + ")");
        }
        attribute.transforms.push_back(TransformMatrix::fromString(piece.values));
    }
    return attribute;
}

nlohmann::ordered_json TransformAttribute::toJson() const
{
    return {{"transforms", jsonList(transforms)}};
}

std::string StrokeDasharrayAttribute::toString() const
{
    return TextForm("StrokeDasharrayAttribute").field("type", type).field("values", values).str();
}

std::string StrokeAttribute::toString() const
{
    return TextForm("StrokeAttribute")
        .field("color", color)
        .field("dasharray", dasharray)
        .field("dashoffset", dashoffset)
        .field("linecap", linecap)
        .field("linejoin", linejoin)
        .field("miterlimit", miterlimit)
        .field("opacity", opacity)
        .field("width", width)
        .str();
}

std::string FillAttribute::toString() const
{
    return TextForm("FillAttribute")
        .field("color", color)
        .field("opacity", opacity)
        .field("rule", rule)
        .field("noneFlg", noneFlg)
        .str();
}

std::string TransformMatrix::toString() const
{
    return TextForm("TransformMatrix")
        .field("method", method)
        .field("a", a)
        .field("b", b)
        .field("c", c)
        .field("d", d)
        .field("e", e)
        .field("f", f)
        .str();
}

std::string TransformAttribute::toString() const
{
    return TextForm("TransformAttribute").field("transforms", transforms).str();
}

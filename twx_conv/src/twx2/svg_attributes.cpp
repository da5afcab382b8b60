/*
 * Parses SVG transform attributes and serialises stroke, fill and transform attributes to JSON and
 * to text. nextPiece scans a transform string for name(values) pieces. Each piece must name the
 * matrix method and carry six comma-separated numbers. TransformAttribute::add folds every piece
 * into a running product, a running product of the pieces' scales and a sticky usable flag, and
 * keeps the last piece for its rotation. The toJson and toString methods only copy fields out,
 * through enumValue, jsonList and TextForm.
 */
#include "twx2/svg_attributes.h"

#include "common/json_list.h"
#include "common/text_form.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '|';
}

// Digits, minus, point, comma, space and '|' are all that a value run may hold, so an exponent
// such as 1e5, or a unit, ends the run before its ')' and the piece is passed over.
bool isValueChar(char c)
{
    return (c >= '0' && c <= '9') || c == '|' || c == '-' || c == '.' || c == ',' || c == ' ';
}

struct Piece {
    std::string_view name;
    std::string_view values;
};

// The next piece name(values) at or after `pos`, which moves past it; other text is passed over.
std::optional<Piece> nextPiece(std::string_view text, size_t& pos)
{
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
        // An empty value list, a run that reaches the end of the text, or one stopped by any
        // character other than ')' rejects the piece. Scanning then resumes at the '(', which is
        // skipped as a non-name character.
        if (valuesEnd == nameEnd + 1 || valuesEnd >= text.size() || text[valuesEnd] != ')') {
            pos = nameEnd;
            continue;
        }
        // For "x matrix(1,0,0,1,5,6)" the piece is the name "matrix" with the values
        // "1,0,0,1,5,6", and pos lands just past the ')'.
        const Piece piece{text.substr(pos, nameEnd - pos), text.substr(nameEnd + 1, valuesEnd - nameEnd - 1)};
        pos = valuesEnd + 1;
        return piece;
    }
    return std::nullopt;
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
    // Read in place: a transform list may hold a million pieces.
    std::array<Num, 6> numbers;
    size_t start = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const size_t comma = values.find(',', start);
        // A comma must follow each of the first five numbers and none may follow the sixth:
        // "1,0,0,1,5" fails at the fifth number, and "1,0,0,1,5,6,7" fails at the sixth.
        if ((comma == std::string_view::npos) != (i + 1 == numbers.size()))
            throw SvgTransformParseException("Transform-matrix method requires 6 specified values.");
        const std::string_view part = values.substr(start, comma - start);
        // An empty part, such as the one between two adjacent commas, reads as zero.
        numbers[i] = part.empty() ? Num(0) : Num::parseOrZero(part);
        start = comma + 1;
    }
    return {TransformMethod::matrix, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

double TransformMatrix::scale() const
{
    const double av = a.toDouble();
    const double cv = c.toDouble();
    return std::sqrt(av * av + cv * cv);
}

double TransformMatrix::rotationDegrees() const
{
    // acos gives 0 to 180 degrees, and the sign of b picks the half turn. So a=0, b=1, c=-1 gives
    // scale 1 and 90 degrees, while a=0, b=-1, c=1 gives -90.
    const double degrees = std::acos(a.toDouble() / scale()) * 180 / std::numbers::pi;
    return b.toDouble() > 0 ? degrees : -degrees;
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
    TransformAttribute attribute;
    size_t pos = 0;
    while (const auto piece = nextPiece(text, pos)) {
        const auto method = enumFromValue<TransformMethod>(piece->name);
        // A piece naming any other method, or a name the enum does not know (reported as null),
        // refuses the whole attribute.
        if (method != TransformMethod::matrix) {
            throw SvgTransformParseException("Unsupported TransformMethod name. (" +
                                             (method ? enumToString(*method) : std::string("null")) + ")");
        }
        attribute.add(TransformMatrix::fromString(piece->values));
    }
    // A text with no well-formed piece, including an empty one, is refused.
    if (attribute.pieces == 0)
        throw SvgTransformParseException("There are no specified values that can be parsed.");
    return attribute;
}

void TransformAttribute::add(const TransformMatrix& matrix)
{
    // Checked and composed as doubles, each number converted once: a list may hold millions of
    // pieces. An integer's double is usable whenever the integer is.
    const auto usableNumbers = [](std::initializer_list<double> numbers) {
        return std::all_of(numbers.begin(), numbers.end(), [](double n) { return isUsableNumber(Num(n)); });
    };
    const double a = matrix.a.toDouble(), b = matrix.b.toDouble(), c = matrix.c.toDouble();
    const double d = matrix.d.toDouble(), e = matrix.e.toDouble(), f = matrix.f.toDouble();
    // A usable scale is finite and above zero, and the rotation acos(a / scale) is finite: its
    // cosine is within [-1, 1]. The rotation itself is taken of the last piece only.
    const double s = std::sqrt(a * a + c * c);
    const double cosine = a / s;
    // usable only ever turns from true to false, so one bad piece taints the whole list.
    usable = usable && std::isfinite(s) && s > 0 && cosine >= -1 && cosine <= 1 && usableNumbers({a, b, c, d, e, f});
    // This multiplies the pieces' own scales: pieces of scale 2 and 3 give 6, whatever their
    // rotations.
    scale *= s;
    last = matrix;
    if (pieces++ == 0) {
        product = matrix;
    } else {
        const double pa = product.a.toDouble(), pb = product.b.toDouble(), pc = product.c.toDouble();
        const double pd = product.d.toDouble(), pe = product.e.toDouble(), pf = product.f.toDouble();
        // The added piece is multiplied onto the left of the product, so points pass through
        // earlier pieces first. A translation by e=5 followed by a scale of a=d=2 gives ne = 2*5 =
        // 10.
        const double na = a * pa + c * pb, nb = b * pa + d * pb, nc = a * pc + c * pd;
        const double nd = b * pc + d * pd, ne = a * pe + c * pf + e, nf = b * pe + d * pf + f;
        product = {TransformMethod::matrix, Num(na), Num(nb), Num(nc), Num(nd), Num(ne), Num(nf)};
        // Pieces each within bounds can still multiply past them, or down to nothing.
        usable = usable && usableNumbers({na, nb, nc, nd, ne, nf});
    }
    // The running scale can overflow to infinity or shrink to zero over many pieces, even when
    // each piece's s passes on its own.
    usable = usable && std::isfinite(scale) && scale > 0;
}

double TransformAttribute::rotationDegrees() const
{
    // An attribute with no pieces reports no rotation rather than reading the default last matrix.
    return pieces ? last.rotationDegrees() : 0;
}

nlohmann::ordered_json TransformAttribute::toJson() const
{
    return {{"pieces", pieces}, {"product", product.toJson()}, {"scale", scale}, {"last", last.toJson()}};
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
    return TextForm("TransformAttribute")
        .field("pieces", static_cast<int>(std::min<std::size_t>(pieces, INT_MAX)))
        .field("product", product)
        .field("scale", scale)
        .field("last", last)
        .str();
}

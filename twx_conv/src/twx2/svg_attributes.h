#pragma once

#include "common/num.h"
#include "twx2/svg_enums.h"
#include "twx2/svg_values.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

struct StrokeDasharrayAttribute {
    StrokeDasharray type = StrokeDasharray::none;
    std::vector<Num> values;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const StrokeDasharrayAttribute&, const StrokeDasharrayAttribute&) = default;
};

struct StrokeAttribute {
    Color color = Color::black();
    StrokeDasharrayAttribute dasharray;
    Num dashoffset = Num(0);
    StrokeLinecap linecap = StrokeLinecap::butt;
    StrokeLinejoin linejoin = StrokeLinejoin::miter;
    Num miterlimit = Num(4);
    Num opacity = Num(1.0);
    Length width;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const StrokeAttribute&, const StrokeAttribute&) = default;
};

struct FillAttribute {
    Color color = Color::white();
    Num opacity = Num(0.0);
    FillRule rule = FillRule::nonzero;
    bool noneFlg = true;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const FillAttribute&, const FillAttribute&) = default;
};

// matrix(a,b,c,d,e,f) maps (px, py) to (a px + c py + e, b px + d py + f).
struct TransformMatrix {
    TransformMethod method = TransformMethod::matrix;
    Num a, b, c, d, e, f;

    // "a,b,c,d,e,f". Throws SvgTransformParseException unless there are six parts.
    static TransformMatrix fromString(std::string_view values);

    // Uniform scale sqrt(a² + c²) and rotation in degrees (sign from b) of the matrix.
    double scale() const;
    double rotationDegrees() const;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const TransformMatrix&, const TransformMatrix&) = default;
};

// A transform list as the converter applies it: each piece in turn moves a box's centre by its
// matrix, scales the box's size and line width by its scale, and gives it its rotation. The pieces
// are composed as they are read, so an attribute holds one matrix however many pieces it has,
// and every point of an element is moved once.
struct TransformAttribute {
    // Pieces read; none leaves an element as it is.
    std::size_t pieces = 0;
    // The pieces' product, the first applied first (a single piece keeps its numbers as written).
    TransformMatrix product{TransformMethod::matrix, Num(1), Num(0), Num(0), Num(1), Num(0), Num(0)};
    // The product of the pieces' scales, and the last piece, whose rotation the element takes.
    double scale = 1;
    TransformMatrix last;
    // Whether every piece had a finite scale above zero, a finite rotation and numbers of usable
    // magnitude (isUsableNumber).
    bool usable = true;

    // Only matrix() pieces are accepted. Throws SvgTransformParseException at the first piece
    // that cannot be read; each piece is read in place, in time linear in its text.
    static TransformAttribute fromString(std::string_view text);
    // Composes one more piece after those read.
    void add(const TransformMatrix& matrix);
    // The last piece's rotation; none without pieces.
    double rotationDegrees() const;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const TransformAttribute&, const TransformAttribute&) = default;
};

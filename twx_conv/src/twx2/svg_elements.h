#pragma once

#include "common/num.h"
#include "twx2/svg_attributes.h"
#include "twx2/svg_enums.h"
#include "twx2/svg_values.h"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

// Drawing elements of a page. Default member values are the values used when a page gives none.
struct RectElement {
    static constexpr ElementType elementType = ElementType::rect;
    std::string id;
    Length x, y, width, height;
    Length rx = Length::auto_(), ry = Length::auto_();
    Num opacity = Num(1.0);
    StrokeAttribute stroke;
    FillAttribute fill;
    TransformAttribute transform;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const RectElement&, const RectElement&) = default;
};

struct LineElement {
    static constexpr ElementType elementType = ElementType::line;
    std::string id;
    Length x1, x2, y1, y2;
    Num opacity = Num(1.0);
    StrokeAttribute stroke;
    FillAttribute fill;
    TransformAttribute transform;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const LineElement&, const LineElement&) = default;
};

struct PolylineElement {
    static constexpr ElementType elementType = ElementType::polyline;
    std::string id;
    std::vector<Point> points;
    Num opacity = Num(1.0);
    StrokeAttribute stroke;
    FillAttribute fill;
    TransformAttribute transform;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const PolylineElement&, const PolylineElement&) = default;
};

struct PolygonElement {
    static constexpr ElementType elementType = ElementType::polygon;
    std::string id;
    std::vector<Point> points;
    Num opacity = Num(1.0);
    StrokeAttribute stroke;
    FillAttribute fill;
    TransformAttribute transform;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const PolygonElement&, const PolygonElement&) = default;
};

struct EllipseElement {
    static constexpr ElementType elementType = ElementType::ellipse;
    std::string id;
    Length cx, cy, rx, ry;
    Num opacity = Num(1.0);
    StrokeAttribute stroke;
    FillAttribute fill;
    TransformAttribute transform;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const EllipseElement&, const EllipseElement&) = default;
};

struct ImageElement {
    static constexpr ElementType elementType = ElementType::image;
    std::string id;
    Length x, y, width, height;
    std::string href;
    Num opacity = Num(1);
    TransformAttribute transform;
    std::string xmlString; // the element's own XML text

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const ImageElement&, const ImageElement&) = default;
};

using ChildElement =
    std::variant<RectElement, LineElement, PolylineElement, PolygonElement, EllipseElement, ImageElement>;

ElementType elementTypeOf(const ChildElement& element);
nlohmann::ordered_json toJson(const ChildElement& element);

// The root of a page: one level of children, and the XML texts of the children left out.
struct SvgElement {
    static constexpr ElementType elementType = ElementType::svg;
    std::string id;
    Length x, y;
    Length width{LengthType::pt, Num(0)}, height{LengthType::pt, Num(0)};
    ViewBox viewBox;
    std::vector<ChildElement> children;
    std::vector<std::string> skipChildren;

    // A copy without every child equal to the image, its XML text appended to skipChildren.
    SvgElement skipElem(const ImageElement& image) const;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const SvgElement&, const SvgElement&) = default;
};

#pragma once

#include "common/num.h"
#include "twx2/svg_attributes.h"
#include "twx2/svg_enums.h"
#include "twx2/svg_values.h"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

// What every drawing element but the image carries beside its geometry. Default member values
// are the values used when a page gives none.
struct ShapeAttributes {
    std::string id;
    Num opacity = Num(1.0);
    StrokeAttribute stroke;
    FillAttribute fill;
    TransformAttribute transform;

    friend bool operator==(const ShapeAttributes&, const ShapeAttributes&) = default;
};

// Drawing elements of a page. Each names its geometry fields, in record order, through
// forEachGeometry; the JSON and text forms put them between elementType and opacity.
struct RectElement : ShapeAttributes {
    static constexpr ElementType elementType = ElementType::rect;
    static constexpr const char* recordName = "RectElement";
    Length x, y, width, height;
    Length rx = Length::auto_(), ry = Length::auto_();

    template <typename F>
    void forEachGeometry(F&& f) const
    {
        f("x", x), f("y", y), f("width", width), f("height", height), f("rx", rx), f("ry", ry);
    }
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const RectElement&, const RectElement&) = default;
};

struct LineElement : ShapeAttributes {
    static constexpr ElementType elementType = ElementType::line;
    static constexpr const char* recordName = "LineElement";
    Length x1, x2, y1, y2;

    template <typename F>
    void forEachGeometry(F&& f) const
    {
        f("x1", x1), f("x2", x2), f("y1", y1), f("y2", y2);
    }
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const LineElement&, const LineElement&) = default;
};

struct PolylineElement : ShapeAttributes {
    static constexpr ElementType elementType = ElementType::polyline;
    static constexpr const char* recordName = "PolylineElement";
    std::vector<Point> points;

    template <typename F>
    void forEachGeometry(F&& f) const
    {
        f("points", points);
    }
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const PolylineElement&, const PolylineElement&) = default;
};

struct PolygonElement : ShapeAttributes {
    static constexpr ElementType elementType = ElementType::polygon;
    static constexpr const char* recordName = "PolygonElement";
    std::vector<Point> points;

    template <typename F>
    void forEachGeometry(F&& f) const
    {
        f("points", points);
    }
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const PolygonElement&, const PolygonElement&) = default;
};

struct EllipseElement : ShapeAttributes {
    static constexpr ElementType elementType = ElementType::ellipse;
    static constexpr const char* recordName = "EllipseElement";
    Length cx, cy, rx, ry;

    template <typename F>
    void forEachGeometry(F&& f) const
    {
        f("cx", cx), f("cy", cy), f("rx", rx), f("ry", ry);
    }
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const EllipseElement&, const EllipseElement&) = default;
};

// Reads no stroke and no fill; its opacity defaults to the integer 1.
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

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const SvgElement&, const SvgElement&) = default;
};

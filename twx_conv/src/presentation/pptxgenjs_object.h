/*
 * Declares the six drawable slide objects and the variant that holds any one of them. Each object
 * carries a box in inches, its type as a compile-time constant, and its own styling: outline and
 * optional fill, flips for lines, data and transparency for pictures, and point lists for polygons
 * and polylines. Each can print itself and write JSON. With a sink, the JSON writers hand pictures
 * and points to that sink.
 */
#pragma once

#include "common/num.h"
#include "presentation/data_uri.h"
#include "presentation/pptxgenjs_props.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

// Only pointers to the sink are used here, so a forward declaration is enough.
class BinaryDataSink;

// Box of an object in inches, rotated about its centre by rotate degrees.
struct PptxgenjsObjectBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    // A Num rather than a double, and written through its own toJson.
    Num rotate;

    friend bool operator==(const PptxgenjsObjectBox&, const PptxgenjsObjectBox&) = default;
};

struct PptxgenjsObjectRect {
    // A static member, so it takes no storage per object and the defaulted == never compares it;
    // it is written into the JSON by head.
    static constexpr PptxgenjsObjectType type = PptxgenjsObjectType::rectangle;
    PptxgenjsObjectBox box;
    ShapeLineProps line;
    // nullopt means the shape is not filled; it is written as JSON null.
    std::optional<ShapeFillProps> fill;

    std::string toString() const;
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsObjectRect&, const PptxgenjsObjectRect&) = default;
};

struct PptxgenjsObjectOval {
    static constexpr PptxgenjsObjectType type = PptxgenjsObjectType::oval;
    PptxgenjsObjectBox box;
    ShapeLineProps line;
    std::optional<ShapeFillProps> fill;

    std::string toString() const;
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsObjectOval&, const PptxgenjsObjectOval&) = default;
};

struct PptxgenjsObjectLine {
    static constexpr PptxgenjsObjectType type = PptxgenjsObjectType::line;
    PptxgenjsObjectBox box;
    ShapeLineProps line;
    std::optional<ShapeFillProps> fill;
    bool flipH = false; // runs from right to left
    bool flipV = false; // runs from bottom to top

    std::string toString() const;
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsObjectLine&, const PptxgenjsObjectLine&) = default;
};

struct PptxgenjsObjectImage {
    static constexpr PptxgenjsObjectType type = PptxgenjsObjectType::image;
    PptxgenjsObjectBox box;
    // With a sink, this is replaced in the JSON by whatever the sink returns for it.
    DataUri data;
    Num transparency;

    std::string toString() const;
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsObjectImage&, const PptxgenjsObjectImage&) = default;
};

// A closed polygon of any number of corners.
struct PptxgenjsObjectTriangle {
    static constexpr PptxgenjsObjectType type = PptxgenjsObjectType::triangle;
    PptxgenjsObjectBox box;
    // Offsets from the top-left corner of box, in inches, as PptxgenjsPoint defines them.
    std::vector<PptxgenjsPoint> points;
    ShapeLineProps line;
    std::optional<ShapeFillProps> fill;

    std::string toString() const;
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsObjectTriangle&, const PptxgenjsObjectTriangle&) = default;
};

// An open polyline.
struct PptxgenjsObjectFreeform {
    static constexpr PptxgenjsObjectType type = PptxgenjsObjectType::freeform;
    PptxgenjsObjectBox box;
    // The same layout as the polygon; only the type constant differs, and the script decides
    // whether the shape is closed.
    std::vector<PptxgenjsPoint> points;
    ShapeLineProps line;
    std::optional<ShapeFillProps> fill;

    std::string toString() const;
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsObjectFreeform&, const PptxgenjsObjectFreeform&) = default;
};

using PptxgenjsObject = std::variant<PptxgenjsObjectRect, PptxgenjsObjectOval, PptxgenjsObjectLine,
                                     PptxgenjsObjectImage, PptxgenjsObjectTriangle, PptxgenjsObjectFreeform>;

// With a sink, pictures and points go there and the JSON holds what stands in for them.
nlohmann::ordered_json toJson(const PptxgenjsObject& object, BinaryDataSink* sink = nullptr);

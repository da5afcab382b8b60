/*
 * Declares the enums and the style value types shared by all slide objects. Each enum has an
 * EnumText specialisation that gives its type name, a name list and a value list. Points and the
 * line and fill properties are plain values with defaulted equality, string forms and JSON forms.
 * Points are in inches, and fromPt converts a point pair measured in typographic points.
 */
#pragma once

#include "common/enum_text.h"
#include "common/num.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The enumerators are declared in the same order as the names array below.
enum class PptxgenjsObjectType { freeform, image, line, oval, rectangle, triangle };
enum class LineCapType { round, square, flat };
enum class LineJoinType { round, bevel, miter };
// Arrows and dashes each have a single option, so every outline has no arrows and a solid stroke.
enum class BeginArrowType { none };
enum class EndArrowType { none };
enum class DashType { solid };

template <>
struct EnumText<PptxgenjsObjectType> {
    static constexpr std::string_view type = "PptxgenjsObjectType";
    // Six names, one per PptxgenjsObjectType enumerator, in the same order.
    static constexpr std::array<std::string_view, 6> names{"freeform", "image",     "line",
                                                           "oval",     "rectangle", "triangle"};
    static constexpr auto values = names;
};

template <>
struct EnumText<LineCapType> {
    static constexpr std::string_view type = "LineCapType";
    static constexpr std::array<std::string_view, 3> names{"round", "square", "flat"};
    // Only this specialisation has values that differ from its names: round pairs with "rnd" and
    // square with "sq", while flat stays "flat". The others reuse their names as values.
    static constexpr std::array<std::string_view, 3> values{"rnd", "sq", "flat"};
};

template <>
struct EnumText<LineJoinType> {
    static constexpr std::string_view type = "LineJoinType";
    static constexpr std::array<std::string_view, 3> names{"round", "bevel", "miter"};
    static constexpr auto values = names;
};

template <>
struct EnumText<BeginArrowType> {
    static constexpr std::string_view type = "BeginArrowType";
    static constexpr std::array<std::string_view, 1> names{"none"};
    static constexpr auto values = names;
};

template <>
struct EnumText<EndArrowType> {
    static constexpr std::string_view type = "EndArrowType";
    static constexpr std::array<std::string_view, 1> names{"none"};
    static constexpr auto values = names;
};

template <>
struct EnumText<DashType> {
    static constexpr std::string_view type = "DashType";
    static constexpr std::array<std::string_view, 1> names{"solid"};
    static constexpr auto values = names;
};

// A point in inches from the top-left corner of its object's box.
struct PptxgenjsPoint {
    double x = 0;
    double y = 0;

    // Divides by 72 points per inch; for example, 36 and 144 points give x 0.5 and y 2 inches.
    static PptxgenjsPoint fromPt(const Num& x, const Num& y) { return {x.toDouble() / 72, y.toDouble() / 72}; }

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const PptxgenjsPoint&, const PptxgenjsPoint&) = default;
};

// Outline of a shape; width in points, transparency in percent.
struct ShapeLineProps {
    BeginArrowType beginArrowType = BeginArrowType::none;
    std::string color;
    DashType dashType = DashType::solid;
    EndArrowType endArrowType = EndArrowType::none;
    Num transparency;
    Num width;
    // When a caller sets nothing else, an outline uses flat caps and miter joins.
    LineCapType lineCapType = LineCapType::flat;
    LineJoinType lineJoinType = LineJoinType::miter;

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const ShapeLineProps&, const ShapeLineProps&) = default;
};

// Interior of a shape; a shape without fill has none of these at all.
struct ShapeFillProps {
    std::string color;
    Num transparency;
    // Defaults to "solid" and is written as plain text, not through an enum.
    std::string type = "solid";

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const ShapeFillProps&, const ShapeFillProps&) = default;
};

nlohmann::ordered_json toJson(const std::optional<ShapeFillProps>& fill);

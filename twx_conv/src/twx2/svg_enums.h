/*
 * Declares the enums of the page model and, for each, an EnumText specialization giving the type's
 * name, a names array and a values array. The parser matches attribute text against values with
 * enumFromValue, and elementHead writes values into JSON. Both arrays are indexed in enumerator
 * declaration order, so adding or reordering an enumerator needs the same change in both arrays.
 * Only LengthType has values that differ from its names.
 */
#pragma once

#include "common/enum_text.h"

/* Kept in the order of the names array below; parseElement switches over all seven, and svg is
   recognised only so that a nested svg can be refused. */
enum class ElementType { ellipse, image, line, polygon, polyline, rect, svg };
/* auto_ carries an underscore because auto is a keyword; its text in both arrays is "auto". */
enum class LengthType { unknown, auto_, number, percentage, ems, exs, px, cm, mm, inch, pt, pc };
enum class ViewBoxType { none, specify };
enum class FillRule { nonzero, evenodd };
enum class StrokeLinecap { butt, round, square, inherit };
enum class StrokeLinejoin { miter, round, bevel, inherit };
enum class StrokeDasharray { none };
enum class TransformMethod { matrix, rotate, scale, skewX, skewY, translate };

template <>
struct EnumText<ElementType> {
    static constexpr std::string_view type = "ElementType";
    /* The size must equal the enumerator count: std::array accepts fewer initializers than its
       size and fills the rest with empty views, which would then match empty attribute text. */
    static constexpr std::array<std::string_view, 7> names{"ellipse",  "image", "line", "polygon",
                                                           "polyline", "rect",  "svg"};
    /* values aliases names, so the text read and written is the same as the name. */
    static constexpr auto values = names;
};

template <>
struct EnumText<LengthType> {
    static constexpr std::string_view type = "LengthType";
    static constexpr std::array<std::string_view, 12> names{"unknown", "auto", "number", "percentage", "ems", "exs",
                                                            "px",      "cm",   "mm",     "inch",       "pt",  "pc"};
    /* Only here do the arrays differ: inch is named "inch" but its value is "in", so attribute
       text "in" matches LengthType::inch. */
    static constexpr std::array<std::string_view, 12> values{"unknown", "auto", "number", "percentage", "ems", "exs",
                                                             "px",      "cm",   "mm",     "in",         "pt",  "pc"};
};

template <>
struct EnumText<ViewBoxType> {
    static constexpr std::string_view type = "ViewBoxType";
    /* specify marks a viewBox that was given; none one that was not. */
    static constexpr std::array<std::string_view, 2> names{"none", "specify"};
    static constexpr auto values = names;
};

template <>
struct EnumText<FillRule> {
    static constexpr std::string_view type = "FillRule";
    static constexpr std::array<std::string_view, 2> names{"nonzero", "evenodd"};
    static constexpr auto values = names;
};

template <>
struct EnumText<StrokeLinecap> {
    static constexpr std::string_view type = "StrokeLinecap";
    static constexpr std::array<std::string_view, 4> names{"butt", "round", "square", "inherit"};
    static constexpr auto values = names;
};

template <>
struct EnumText<StrokeLinejoin> {
    static constexpr std::string_view type = "StrokeLinejoin";
    static constexpr std::array<std::string_view, 4> names{"miter", "round", "bevel", "inherit"};
    static constexpr auto values = names;
};

template <>
struct EnumText<StrokeDasharray> {
    static constexpr std::string_view type = "StrokeDasharray";
    static constexpr std::array<std::string_view, 1> names{"none"};
    static constexpr auto values = names;
};

template <>
struct EnumText<TransformMethod> {
    static constexpr std::string_view type = "TransformMethod";
    static constexpr std::array<std::string_view, 6> names{"matrix", "rotate", "scale", "skewX", "skewY", "translate"};
    static constexpr auto values = names;
};

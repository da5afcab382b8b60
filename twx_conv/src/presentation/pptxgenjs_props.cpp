/*
 * Writes the shared style and point types as ordered JSON and as readable records. Enum fields go
 * through enumValue, and Num fields go through their own toJson. The free toJson for an optional
 * fill lets every shape write an absent fill as null in one place.
 */
#include "presentation/pptxgenjs_props.h"

#include "common/text_form.h"

nlohmann::ordered_json PptxgenjsPoint::toJson() const
{
    return {{"x", x}, {"y", y}};
}

nlohmann::ordered_json ShapeLineProps::toJson() const
{
    // The eight keys are always present, in this fixed order, whatever the values are.
    return {{"beginArrowType", enumValue(beginArrowType)},
            {"color", color},
            {"dashType", enumValue(dashType)},
            {"endArrowType", enumValue(endArrowType)},
            {"transparency", transparency.toJson()},
            {"width", width.toJson()},
            {"lineCapType", enumValue(lineCapType)},
            {"lineJoinType", enumValue(lineJoinType)}};
}

nlohmann::ordered_json ShapeFillProps::toJson() const
{
    return {{"color", color}, {"transparency", transparency.toJson()}, {"type", type}};
}

nlohmann::ordered_json toJson(const std::optional<ShapeFillProps>& fill)
{
    // nullopt gives JSON null rather than an omitted key, so the fill key is present for every
    // shape that has one.
    return fill ? fill->toJson() : nlohmann::ordered_json(nullptr);
}

std::string PptxgenjsPoint::toString() const
{
    return TextForm("PptxgenjsPoint").field("x", x).field("y", y).str();
}

std::string ShapeLineProps::toString() const
{
    return TextForm("ShapeLineProps")
        .field("beginArrowType", beginArrowType)
        .field("color", color)
        .field("dashType", dashType)
        .field("endArrowType", endArrowType)
        .field("transparency", transparency)
        .field("width", width)
        .field("lineCapType", lineCapType)
        .field("lineJoinType", lineJoinType)
        .str();
}

std::string ShapeFillProps::toString() const
{
    return TextForm("ShapeFillProps")
        .field("color", color)
        .field("transparency", transparency)
        .field("type", type)
        .str();
}

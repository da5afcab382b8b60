#include "presentation/pptxgenjs_props.h"

nlohmann::ordered_json PptxgenjsPoint::toJson() const
{
    return {{"x", x}, {"y", y}};
}

nlohmann::ordered_json ShapeLineProps::toJson() const
{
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
    return fill ? fill->toJson() : nlohmann::ordered_json(nullptr);
}

#include "presentation/pptxgenjs_object.h"

#include "common/json_list.h"
#include "common/text_form.h"

namespace {

using Json = nlohmann::ordered_json;

Json head(PptxgenjsObjectType type, const PptxgenjsObjectBox& box)
{
    return {{"type", enumValue(type)}, {"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h}, {"rotate", box.rotate.toJson()}};
}

} // namespace

Json PptxgenjsObjectRect::toJson() const
{
    Json json = head(type, box);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json PptxgenjsObjectOval::toJson() const
{
    Json json = head(type, box);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json PptxgenjsObjectLine::toJson() const
{
    Json json = head(type, box);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    json["flipH"] = flipH;
    json["flipV"] = flipV;
    return json;
}

Json PptxgenjsObjectImage::toJson() const
{
    Json json = head(type, box);
    json["data"] = data;
    json["transparency"] = transparency.toJson();
    return json;
}

Json PptxgenjsObjectTriangle::toJson() const
{
    Json json = head(type, box);
    json["points"] = jsonList(points);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json PptxgenjsObjectFreeform::toJson() const
{
    Json json = head(type, box);
    json["points"] = jsonList(points);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json toJson(const PptxgenjsObject& object)
{
    return std::visit([](const auto& o) { return o.toJson(); }, object);
}

std::string PptxgenjsObjectRect::toString() const
{
    return TextForm("PptxgenjsObjectRect")
        .field("type", type)
        .field("x", box.x)
        .field("y", box.y)
        .field("w", box.w)
        .field("h", box.h)
        .field("rotate", box.rotate)
        .field("line", line)
        .field("fill", fill)
        .str();
}

std::string PptxgenjsObjectOval::toString() const
{
    return TextForm("PptxgenjsObjectOval")
        .field("type", type)
        .field("x", box.x)
        .field("y", box.y)
        .field("w", box.w)
        .field("h", box.h)
        .field("rotate", box.rotate)
        .field("line", line)
        .field("fill", fill)
        .str();
}

std::string PptxgenjsObjectLine::toString() const
{
    return TextForm("PptxgenjsObjectLine")
        .field("type", type)
        .field("x", box.x)
        .field("y", box.y)
        .field("w", box.w)
        .field("h", box.h)
        .field("rotate", box.rotate)
        .field("line", line)
        .field("fill", fill)
        .field("flipH", flipH)
        .field("flipV", flipV)
        .str();
}

std::string PptxgenjsObjectImage::toString() const
{
    return TextForm("PptxgenjsObjectImage")
        .field("type", type)
        .field("x", box.x)
        .field("y", box.y)
        .field("w", box.w)
        .field("h", box.h)
        .field("rotate", box.rotate)
        .field("data", data)
        .field("transparency", transparency)
        .str();
}

std::string PptxgenjsObjectTriangle::toString() const
{
    return TextForm("PptxgenjsObjectTriangle")
        .field("type", type)
        .field("x", box.x)
        .field("y", box.y)
        .field("w", box.w)
        .field("h", box.h)
        .field("rotate", box.rotate)
        .field("points", points)
        .field("line", line)
        .field("fill", fill)
        .str();
}

std::string PptxgenjsObjectFreeform::toString() const
{
    return TextForm("PptxgenjsObjectFreeform")
        .field("type", type)
        .field("x", box.x)
        .field("y", box.y)
        .field("w", box.w)
        .field("h", box.h)
        .field("rotate", box.rotate)
        .field("points", points)
        .field("line", line)
        .field("fill", fill)
        .str();
}

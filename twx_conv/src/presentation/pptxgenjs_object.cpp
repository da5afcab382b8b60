/*
 * Serialises each slide object two ways: as ordered JSON for the generator script, and as a
 * readable record for toString. Every object opens with the same fields, type, box and rotation,
 * built by head and headText. Then it adds its own fields: line and fill, flips for lines, data
 * for pictures, and points for polygons. Only images and point shapes use the sink. With a sink
 * they hand their bytes to it and write what it returns; without one they write their data as
 * text.
 */
#include "presentation/pptxgenjs_object.h"

#include "common/json_list.h"
#include "common/text_form.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"

namespace {

using Json = nlohmann::ordered_json;

// Because ordered_json keeps insertion order, every object's JSON starts with type, x, y, w, h and
// rotate in that order; the type is written through enumValue.
Json head(PptxgenjsObjectType type, const PptxgenjsObjectBox& box)
{
    return {{"type", enumValue(type)},      {"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h},
            {"rotate", box.rotate.toJson()}};
}

// Text form of a record, opened with the fields every object has.
TextForm headText(std::string_view recordName, PptxgenjsObjectType type, const PptxgenjsObjectBox& box)
{
    // The record is returned open, so each caller chains its own fields before calling str().
    TextForm form(recordName);
    form.field("type", type).field("x", box.x).field("y", box.y).field("w", box.w).field("h", box.h);
    form.field("rotate", box.rotate);
    return form;
}

} // namespace

// Rectangles, ovals and lines carry no bytes, so they ignore the sink.
Json PptxgenjsObjectRect::toJson(BinaryDataSink*) const
{
    Json json = head(type, box);
    json["line"] = line.toJson();
    // An absent fill is written as JSON null by the free toJson overload.
    json["fill"] = ::toJson(fill);
    return json;
}

Json PptxgenjsObjectOval::toJson(BinaryDataSink*) const
{
    Json json = head(type, box);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json PptxgenjsObjectLine::toJson(BinaryDataSink*) const
{
    Json json = head(type, box);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    json["flipH"] = flipH;
    json["flipV"] = flipV;
    return json;
}

Json PptxgenjsObjectImage::toJson(BinaryDataSink* sink) const
{
    Json json = head(type, box);
    // With a sink, the picture's bytes go to the sink and its dataUri result takes their place;
    // without one, the full data text is written inline.
    json["data"] = sink ? sink->dataUri(data) : data.str();
    json["transparency"] = transparency.toJson();
    return json;
}

Json PptxgenjsObjectTriangle::toJson(BinaryDataSink* sink) const
{
    Json json = head(type, box);
    // With a sink, the whole point list is replaced by what sink->points returns; without one,
    // each point becomes an {x, y} object.
    json["points"] = sink ? Json(sink->points(points)) : jsonList(points);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json PptxgenjsObjectFreeform::toJson(BinaryDataSink* sink) const
{
    Json json = head(type, box);
    json["points"] = sink ? Json(sink->points(points)) : jsonList(points);
    json["line"] = line.toJson();
    json["fill"] = ::toJson(fill);
    return json;
}

Json toJson(const PptxgenjsObject& object, BinaryDataSink* sink)
{
    // std::visit calls the held alternative's toJson with the same sink, so every object of a
    // presentation adds its bytes to one sink.
    return std::visit([sink](const auto& o) { return o.toJson(sink); }, object);
}

std::string PptxgenjsObjectRect::toString() const
{
    return headText("PptxgenjsObjectRect", type, box).field("line", line).field("fill", fill).str();
}

std::string PptxgenjsObjectOval::toString() const
{
    return headText("PptxgenjsObjectOval", type, box).field("line", line).field("fill", fill).str();
}

std::string PptxgenjsObjectLine::toString() const
{
    return headText("PptxgenjsObjectLine", type, box)
        .field("line", line)
        .field("fill", fill)
        .field("flipH", flipH)
        .field("flipV", flipV)
        .str();
}

std::string PptxgenjsObjectImage::toString() const
{
    return headText("PptxgenjsObjectImage", type, box).field("data", data).field("transparency", transparency).str();
}

std::string PptxgenjsObjectTriangle::toString() const
{
    return headText("PptxgenjsObjectTriangle", type, box)
        .field("points", points)
        .field("line", line)
        .field("fill", fill)
        .str();
}

std::string PptxgenjsObjectFreeform::toString() const
{
    return headText("PptxgenjsObjectFreeform", type, box)
        .field("points", points)
        .field("line", line)
        .field("fill", fill)
        .str();
}

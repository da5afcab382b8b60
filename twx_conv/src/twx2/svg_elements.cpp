/*
 * Turns page elements into two forms: ordered JSON and a text record built with TextForm. The five
 * drawing elements share two templates that write id and elementType first, then the fields each
 * element names through forEachGeometry, then opacity, stroke, fill and transform, so an element's
 * forEachGeometry alone fixes where its geometry lands. The image and root elements write their
 * fields by hand. A ChildElement variant is dispatched with std::visit to the member of whichever
 * alternative it holds, and the root writes its children through jsonList in parse order.
 */
#include "twx2/svg_elements.h"

#include "common/json_list.h"
#include "common/text_form.h"

namespace {

using Json = nlohmann::ordered_json;

// Every element's JSON opens with these two keys in this order; enumValue gives the type's value
// text, for example "rect" for ElementType::rect.
Json elementHead(const std::string& id, ElementType type)
{
    return {{"id", id}, {"elementType", enumValue(type)}};
}

// These overloads let the generic geometry lambda take either a Length or a list of points; which
// one runs is chosen at compile time from the field's type.
Json jsonOf(const Length& length)
{
    return length.toJson();
}
Json jsonOf(const std::vector<Point>& points)
{
    return jsonList(points);
}

// Works for any type with id, elementType, forEachGeometry and the shape attributes; a RectElement
// gives the keys id, elementType, x, y, width, height, rx, ry, opacity, stroke, fill, transform.
template <typename E>
Json shapeJson(const E& element)
{
    Json json = elementHead(element.id, E::elementType);
    element.forEachGeometry([&](const char* name, const auto& value) { json[name] = jsonOf(value); });
    json["opacity"] = element.opacity.toJson();
    json["stroke"] = element.stroke.toJson();
    json["fill"] = element.fill.toJson();
    json["transform"] = element.transform.toJson();
    return json;
}

template <typename E>
std::string shapeText(const E& element)
{
    // The record is headed by the type's recordName, such as "RectElement", and its fields follow
    // the same order as the JSON form.
    TextForm form(E::recordName);
    form.field("id", element.id).field("elementType", E::elementType);
    element.forEachGeometry([&](const char* name, const auto& value) { form.field(name, value); });
    return form.field("opacity", element.opacity)
        .field("stroke", element.stroke)
        .field("fill", element.fill)
        .field("transform", element.transform)
        .str();
}

} // namespace

Json RectElement::toJson() const
{
    return shapeJson(*this);
}
Json LineElement::toJson() const
{
    return shapeJson(*this);
}
Json PolylineElement::toJson() const
{
    return shapeJson(*this);
}
Json PolygonElement::toJson() const
{
    return shapeJson(*this);
}
Json EllipseElement::toJson() const
{
    return shapeJson(*this);
}

std::string RectElement::toString() const
{
    return shapeText(*this);
}
std::string LineElement::toString() const
{
    return shapeText(*this);
}
std::string PolylineElement::toString() const
{
    return shapeText(*this);
}
std::string PolygonElement::toString() const
{
    return shapeText(*this);
}
std::string EllipseElement::toString() const
{
    return shapeText(*this);
}

// An image has no stroke or fill, so its record has neither; it ends with the element's own XML
// text.
Json ImageElement::toJson() const
{
    Json json = elementHead(id, elementType);
    json["x"] = x.toJson();
    json["y"] = y.toJson();
    json["width"] = width.toJson();
    json["height"] = height.toJson();
    json["href"] = href;
    json["opacity"] = opacity.toJson();
    json["transform"] = transform.toJson();
    json["xmlString"] = xmlString;
    return json;
}

// Works for all six alternatives because each declares a static elementType.
ElementType elementTypeOf(const ChildElement& element)
{
    return std::visit([](const auto& e) { return e.elementType; }, element);
}

Json toJson(const ChildElement& element)
{
    return std::visit([](const auto& e) { return e.toJson(); }, element);
}

Json SvgElement::toJson() const
{
    Json json = elementHead(id, elementType);
    json["x"] = x.toJson();
    json["y"] = y.toJson();
    json["width"] = width.toJson();
    json["height"] = height.toJson();
    json["viewBox"] = viewBox.toJson();
    // skipChildren holds the XML excerpts of children that could not be read, kept apart from the
    // children that were.
    json["children"] = jsonList(children);
    json["skipChildren"] = skipChildren;
    return json;
}

std::string ImageElement::toString() const
{
    return TextForm("ImageElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("x", x)
        .field("y", y)
        .field("width", width)
        .field("height", height)
        .field("href", href)
        .field("opacity", opacity)
        .field("transform", transform)
        .field("xmlString", xmlString)
        .str();
}

std::string SvgElement::toString() const
{
    return TextForm("SvgElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("x", x)
        .field("y", y)
        .field("width", width)
        .field("height", height)
        .field("viewBox", viewBox)
        .field("children", children)
        .field("skipChildren", skipChildren)
        .str();
}

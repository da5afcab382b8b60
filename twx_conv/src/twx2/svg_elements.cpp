#include "twx2/svg_elements.h"

#include "common/json_list.h"
#include "common/text_form.h"

namespace {

using Json = nlohmann::ordered_json;

Json head(const std::string& id, ElementType type)
{
    return {{"id", id}, {"elementType", enumValue(type)}};
}

template<typename E>
void appendPaint(Json& json, const E& element)
{
    json["opacity"] = element.opacity.toJson();
    json["stroke"] = element.stroke.toJson();
    json["fill"] = element.fill.toJson();
    json["transform"] = element.transform.toJson();
}

} // namespace

Json RectElement::toJson() const
{
    Json json = head(id, elementType);
    json["x"] = x.toJson();
    json["y"] = y.toJson();
    json["width"] = width.toJson();
    json["height"] = height.toJson();
    json["rx"] = rx.toJson();
    json["ry"] = ry.toJson();
    appendPaint(json, *this);
    return json;
}

Json LineElement::toJson() const
{
    Json json = head(id, elementType);
    json["x1"] = x1.toJson();
    json["x2"] = x2.toJson();
    json["y1"] = y1.toJson();
    json["y2"] = y2.toJson();
    appendPaint(json, *this);
    return json;
}

Json PolylineElement::toJson() const
{
    Json json = head(id, elementType);
    json["points"] = jsonList(points);
    appendPaint(json, *this);
    return json;
}

Json PolygonElement::toJson() const
{
    Json json = head(id, elementType);
    json["points"] = jsonList(points);
    appendPaint(json, *this);
    return json;
}

Json EllipseElement::toJson() const
{
    Json json = head(id, elementType);
    json["cx"] = cx.toJson();
    json["cy"] = cy.toJson();
    json["rx"] = rx.toJson();
    json["ry"] = ry.toJson();
    appendPaint(json, *this);
    return json;
}

Json ImageElement::toJson() const
{
    Json json = head(id, elementType);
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

ElementType elementTypeOf(const ChildElement& element)
{
    return std::visit([](const auto& e) { return e.elementType; }, element);
}

Json toJson(const ChildElement& element)
{
    return std::visit([](const auto& e) { return e.toJson(); }, element);
}

SvgElement SvgElement::skipElem(const ImageElement& image) const
{
    SvgElement root{id, x, y, width, height, viewBox, {}, skipChildren};
    root.children.reserve(children.size());
    for (const auto& child : children) {
        const auto* other = std::get_if<ImageElement>(&child);
        if (!other || !(*other == image))
            root.children.push_back(child);
    }
    root.skipChildren.push_back(image.xmlString);
    return root;
}

Json SvgElement::toJson() const
{
    Json json = head(id, elementType);
    json["x"] = x.toJson();
    json["y"] = y.toJson();
    json["width"] = width.toJson();
    json["height"] = height.toJson();
    json["viewBox"] = viewBox.toJson();
    json["children"] = jsonList(children);
    json["skipChildren"] = skipChildren;
    return json;
}

std::string RectElement::toString() const
{
    return TextForm("RectElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("x", x)
        .field("y", y)
        .field("width", width)
        .field("height", height)
        .field("rx", rx)
        .field("ry", ry)
        .field("opacity", opacity)
        .field("stroke", stroke)
        .field("fill", fill)
        .field("transform", transform)
        .str();
}

std::string LineElement::toString() const
{
    return TextForm("LineElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("x1", x1)
        .field("x2", x2)
        .field("y1", y1)
        .field("y2", y2)
        .field("opacity", opacity)
        .field("stroke", stroke)
        .field("fill", fill)
        .field("transform", transform)
        .str();
}

std::string PolylineElement::toString() const
{
    return TextForm("PolylineElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("points", points)
        .field("opacity", opacity)
        .field("stroke", stroke)
        .field("fill", fill)
        .field("transform", transform)
        .str();
}

std::string PolygonElement::toString() const
{
    return TextForm("PolygonElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("points", points)
        .field("opacity", opacity)
        .field("stroke", stroke)
        .field("fill", fill)
        .field("transform", transform)
        .str();
}

std::string EllipseElement::toString() const
{
    return TextForm("EllipseElement")
        .field("id", id)
        .field("elementType", elementType)
        .field("cx", cx)
        .field("cy", cy)
        .field("rx", rx)
        .field("ry", ry)
        .field("opacity", opacity)
        .field("stroke", stroke)
        .field("fill", fill)
        .field("transform", transform)
        .str();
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

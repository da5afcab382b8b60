#include "twx2/svg_parser.h"

#include "common/exceptions.h"
#include "common/json_list.h"
#include "common/log.h"
#include "common/text_split.h"
#include "common/xml_element.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

Length lengthAttribute(const pugi::xml_node& node, const char* name, LengthType defaultType = LengthType::number)
{
    return Length::fromString(getStringAttribute(node, name), defaultType);
}

std::optional<Num> opacityAttribute(const pugi::xml_node& node) { return getNumOrNullAttribute(node, "opacity"); }

Json opacityJson(const std::optional<Num>& opacity) { return opacity ? opacity->toJson() : Json(nullptr); }

StrokeAttribute strokeAttributes(const pugi::xml_node& node)
{
    StrokeAttribute stroke;
    if (const auto color = node.attribute("stroke"))
        stroke.color = Color::fromString(color.value());
    stroke.dashoffset = getNumOrNullAttribute(node, "stroke-dashoffset").value_or(Num(0));
    stroke.linecap = enumFromValue<StrokeLinecap>(getStringAttribute(node, "stroke-linecap")).value_or(StrokeLinecap::butt);
    stroke.linejoin =
        enumFromValue<StrokeLinejoin>(getStringAttribute(node, "stroke-linejoin")).value_or(StrokeLinejoin::miter);
    stroke.miterlimit = getNumOrNullAttribute(node, "stroke-miterlimit").value_or(Num(4));
    stroke.opacity = getNumOrNullAttribute(node, "stroke-opacity").value_or(Num(1.0));
    stroke.width = lengthAttribute(node, "stroke-width");
    return stroke;
}

FillAttribute fillAttributes(const pugi::xml_node& node)
{
    FillAttribute fill;
    const std::string text = getStringAttribute(node, "fill");
    if (!text.empty() && text != "none") {
        fill.color = Color::fromString(text);
        fill.noneFlg = false;
        fill.opacity = Num(1.0);
    }
    if (const auto opacity = getNumOrNullAttribute(node, "fill-opacity"))
        fill.opacity = *opacity;
    fill.rule = enumFromValue<FillRule>(getStringAttribute(node, "fill-rule")).value_or(FillRule::nonzero);
    return fill;
}

TransformAttribute transformAttributes(const pugi::xml_node& node)
{
    return TransformAttribute::fromString(getStringAttribute(node, "transform"));
}

std::vector<Point> pointAttribute(const pugi::xml_node& node)
{
    std::vector<Point> points;
    const std::string text = getStringAttribute(node, "points");
    if (text.empty())
        return points;
    for (const std::string_view item : splitText(text, ' ')) {
        const std::string_view trimmed = trimText(item);
        if (!trimmed.empty())
            points.push_back(Point::fromString(trimmed));
    }
    return points;
}

void logParsed(const pugi::xml_node& node, Json data)
{
    Log::verbose("Parse " + std::string(localName(node)) + " element.", std::move(data));
}

void requireLinecapRound(const StrokeAttribute& stroke)
{
    if (stroke.linecap != StrokeLinecap::round)
        throw SvgParseException("Unsupported StrokeLinecap. " + enumToString(stroke.linecap));
}

void requireLinejoin(const StrokeAttribute& stroke, StrokeLinejoin allowed)
{
    if (stroke.linejoin != allowed)
        throw SvgParseException("Unsupported StrokeLinejoin. " + enumToString(stroke.linejoin));
}

// An element whose numbers cannot give a finite box (NaN, infinities, a matrix without scale) is
// left out like any other element that cannot be converted. Magnitudes are bounded so that the
// products and sums of the slide geometry stay finite as well.
bool isUsable(const Num& number)
{
    constexpr double kLimit = 1e100;
    return number.isFinite() && std::abs(number.toDouble()) <= kLimit;
}

void requireFinite(std::vector<Num> numbers, const std::vector<Point>& points, const TransformAttribute& transform)
{
    bool usable = true;
    for (const auto& matrix : transform.transforms) {
        numbers.insert(numbers.end(), {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f});
        usable = usable && matrix.hasUsableGeometry();
    }
    for (const auto& point : points)
        usable = usable && isUsable(point.x) && isUsable(point.y);
    for (const auto& number : numbers)
        usable = usable && isUsable(number);
    if (!usable)
        throw SvgParseException("Unsupported geometry that is not finite.");
}

void requireFinitePaint(std::vector<Num> numbers, const std::vector<Point>& points, const Num& opacity,
                        const StrokeAttribute& stroke, const FillAttribute& fill, const TransformAttribute& transform)
{
    numbers.insert(numbers.end(), {opacity, stroke.opacity, stroke.width.value, fill.opacity});
    requireFinite(std::move(numbers), points, transform);
}

} // namespace

SvgElement SvgParser::parse(std::string_view text) const
{
    const pugi::xml_document document = parseLatin1Xml(text);
    const pugi::xml_node root = document.document_element();
    if (localName(root) != "svg")
        throw SvgParseException("Root element is not \"svg\".");

    SvgElement svg;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        try {
            svg.children.push_back(parseElement(child));
        } catch (const SvgParseException& e) {
            std::string xml = xmlText(child);
            Log::warn(e.what(), Json{{"element", xml}});
            svg.skipChildren.push_back(std::move(xml));
        }
    }

    svg.id = getStringAttribute(root, "id");
    svg.x = lengthAttribute(root, "x");
    svg.y = lengthAttribute(root, "y");
    svg.width = lengthAttribute(root, "width", LengthType::pt);
    svg.height = lengthAttribute(root, "height", LengthType::pt);
    svg.viewBox = ViewBox::fromString(getStringAttribute(root, "viewBox"));

    Log::verbose("Parse " + std::string(localName(root)) + " element.",
                 Json{{"id", svg.id},
                      {"x", svg.x.toJson()},
                      {"y", svg.y.toJson()},
                      {"width", svg.width.toJson()},
                      {"height", svg.height.toJson()},
                      {"viewBox", svg.viewBox.toJson()},
                      {"children", "children ..." + std::to_string(svg.children.size()) + " items"},
                      {"skipChildren", "children ..." + std::to_string(svg.skipChildren.size()) + " items"}});
    return svg;
}

ChildElement SvgParser::parseElement(const pugi::xml_node& node) const
{
    const std::string_view name = localName(node);
    const auto type = enumFromValue<ElementType>(name);
    if (!type)
        throw SvgParseException("Unsupported element name detected. " + std::string(name));
    switch (*type) {
    case ElementType::ellipse: return parseEllipseElement(node);
    case ElementType::image: return parseImageElement(node);
    case ElementType::line: return parseLineElement(node);
    case ElementType::polygon: return parsePolygonElement(node);
    case ElementType::polyline: return parsePolylineElement(node);
    case ElementType::rect: return parseRectElement(node);
    case ElementType::svg: break;
    }
    throw SvgParseException("Nested SVG elements are not supported.");
}

RectElement SvgParser::parseRectElement(const pugi::xml_node& node) const
{
    RectElement rect;
    rect.id = getStringAttribute(node, "id");
    rect.x = lengthAttribute(node, "x");
    rect.y = lengthAttribute(node, "y");
    rect.width = lengthAttribute(node, "width");
    rect.height = lengthAttribute(node, "height");
    rect.rx = lengthAttribute(node, "rx", LengthType::auto_);
    rect.ry = lengthAttribute(node, "ry", LengthType::auto_);
    const auto opacity = opacityAttribute(node);
    rect.stroke = strokeAttributes(node);
    rect.fill = fillAttributes(node);
    rect.transform = transformAttributes(node);
    rect.opacity = opacity.value_or(rect.opacity);
    logParsed(node, {{"id", rect.id},
                     {"x", rect.x.toJson()},
                     {"y", rect.y.toJson()},
                     {"width", rect.width.toJson()},
                     {"height", rect.height.toJson()},
                     {"rx", rect.rx.toJson()},
                     {"ry", rect.ry.toJson()},
                     {"opacity", opacityJson(opacity)},
                     {"stroke", rect.stroke.toJson()},
                     {"fill", rect.fill.toJson()},
                     {"transform", rect.transform.toJson()}});
    requireFinitePaint({rect.x.value, rect.y.value, rect.width.value, rect.height.value}, {}, rect.opacity, rect.stroke,
                       rect.fill, rect.transform);
    return rect;
}

LineElement SvgParser::parseLineElement(const pugi::xml_node& node) const
{
    LineElement line;
    line.id = getStringAttribute(node, "id");
    line.x1 = lengthAttribute(node, "x1");
    line.x2 = lengthAttribute(node, "x2");
    line.y1 = lengthAttribute(node, "y1");
    line.y2 = lengthAttribute(node, "y2");
    const auto opacity = opacityAttribute(node);
    line.stroke = strokeAttributes(node);
    line.fill = fillAttributes(node);
    line.transform = transformAttributes(node);
    line.opacity = opacity.value_or(line.opacity);
    logParsed(node, {{"id", line.id},
                     {"x1", line.x1.toJson()},
                     {"x2", line.x2.toJson()},
                     {"y1", line.y1.toJson()},
                     {"y2", line.y2.toJson()},
                     {"opacity", opacityJson(opacity)},
                     {"stroke", line.stroke.toJson()},
                     {"fill", line.fill.toJson()},
                     {"transform", line.transform.toJson()}});
    requireLinecapRound(line.stroke);
    requireFinitePaint({line.x1.value, line.x2.value, line.y1.value, line.y2.value}, {}, line.opacity, line.stroke,
                       line.fill, line.transform);
    return line;
}

PolylineElement SvgParser::parsePolylineElement(const pugi::xml_node& node) const
{
    PolylineElement polyline;
    polyline.id = getStringAttribute(node, "id");
    polyline.points = pointAttribute(node);
    const auto opacity = opacityAttribute(node);
    polyline.stroke = strokeAttributes(node);
    polyline.fill = fillAttributes(node);
    polyline.transform = transformAttributes(node);
    polyline.opacity = opacity.value_or(polyline.opacity);
    logParsed(node, {{"id", polyline.id},
                     {"points", jsonList(polyline.points)},
                     {"opacity", opacityJson(opacity)},
                     {"stroke", polyline.stroke.toJson()},
                     {"fill", polyline.fill.toJson()},
                     {"transform", polyline.transform.toJson()}});
    requireLinecapRound(polyline.stroke);
    requireLinejoin(polyline.stroke, StrokeLinejoin::round);
    requireFinitePaint({}, polyline.points, polyline.opacity, polyline.stroke, polyline.fill, polyline.transform);
    return polyline;
}

PolygonElement SvgParser::parsePolygonElement(const pugi::xml_node& node) const
{
    PolygonElement polygon;
    polygon.id = getStringAttribute(node, "id");
    polygon.points = pointAttribute(node);
    const auto opacity = opacityAttribute(node);
    polygon.stroke = strokeAttributes(node);
    polygon.fill = fillAttributes(node);
    polygon.transform = transformAttributes(node);
    polygon.opacity = opacity.value_or(polygon.opacity);
    logParsed(node, {{"id", polygon.id},
                     {"points", jsonList(polygon.points)},
                     {"opacity", opacityJson(opacity)},
                     {"stroke", polygon.stroke.toJson()},
                     {"fill", polygon.fill.toJson()},
                     {"transform", polygon.transform.toJson()}});
    requireLinejoin(polygon.stroke, StrokeLinejoin::miter);
    requireFinitePaint({}, polygon.points, polygon.opacity, polygon.stroke, polygon.fill, polygon.transform);
    return polygon;
}

EllipseElement SvgParser::parseEllipseElement(const pugi::xml_node& node) const
{
    EllipseElement ellipse;
    ellipse.id = getStringAttribute(node, "id");
    ellipse.cx = lengthAttribute(node, "cx");
    ellipse.cy = lengthAttribute(node, "cy");
    ellipse.rx = lengthAttribute(node, "rx");
    ellipse.ry = lengthAttribute(node, "ry");
    const auto opacity = opacityAttribute(node);
    ellipse.stroke = strokeAttributes(node);
    ellipse.fill = fillAttributes(node);
    ellipse.transform = transformAttributes(node);
    ellipse.opacity = opacity.value_or(ellipse.opacity);
    logParsed(node, {{"id", ellipse.id},
                     {"cx", ellipse.cx.toJson()},
                     {"cy", ellipse.cy.toJson()},
                     {"rx", ellipse.rx.toJson()},
                     {"ry", ellipse.ry.toJson()},
                     {"opacity", opacityJson(opacity)},
                     {"stroke", ellipse.stroke.toJson()},
                     {"fill", ellipse.fill.toJson()},
                     {"transform", ellipse.transform.toJson()}});
    requireFinitePaint({ellipse.cx.value, ellipse.cy.value, ellipse.rx.value, ellipse.ry.value}, {}, ellipse.opacity,
                       ellipse.stroke, ellipse.fill, ellipse.transform);
    return ellipse;
}

ImageElement SvgParser::parseImageElement(const pugi::xml_node& node) const
{
    ImageElement image;
    image.id = getStringAttribute(node, "id");
    image.x = lengthAttribute(node, "x");
    image.y = lengthAttribute(node, "y");
    image.width = lengthAttribute(node, "width");
    image.height = lengthAttribute(node, "height");
    image.href = getStringAttribute(node, "xlink:href");
    const auto opacity = opacityAttribute(node);
    image.transform = transformAttributes(node);
    image.opacity = opacity.value_or(image.opacity);
    image.xmlString = xmlText(node);
    logParsed(node, {{"id", image.id},
                     {"x", image.x.toJson()},
                     {"y", image.y.toJson()},
                     {"width", image.width.toJson()},
                     {"height", image.height.toJson()},
                     {"href", image.href},
                     {"opacity", opacityJson(opacity)},
                     {"transform", image.transform.toJson()}});
    requireFinite({image.x.value, image.y.value, image.width.value, image.height.value, image.opacity}, {},
                  image.transform);
    return image;
}

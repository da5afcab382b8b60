/*
 * Reads one page of SVG text into an SvgElement. parse counts the raw markup and refuses pages
 * over the node and attribute limits before pugixml builds a document, counts element children
 * against their own limit, then reads each through parseElement, which picks a per-shape reader by
 * local name. Each shape reader uses parseShape to read id, geometry and paint in a fixed order,
 * then checks the shape's cap, join and point rules and that its numbers are usable. A child that
 * throws SvgParseException is logged and its XML excerpt kept in skipChildren; other exceptions
 * end the parse of the page. The points budget is kept in the parser object and draws down across
 * every points attribute it reads.
 */
#include "twx2/svg_parser.h"

#include "common/json_list.h"
#include "common/log.h"
#include "common/text_split.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_limits.h"
#include "twx2/twx2_utils.h"
#include "twx2/xml_element.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using Json = nlohmann::ordered_json;

// The root's width and height pass pt, a rect's rx and ry pass auto_, and every other length takes
// number.
Length lengthAttribute(const pugi::xml_node& node, const char* name, LengthType defaultType = LengthType::number)
{
    return Length::fromString(getStringAttribute(node, name), defaultType);
}

// Kept optional so the verbose log can show null for an absent opacity while the element falls
// back to its own default.
std::optional<Num> opacityAttribute(const pugi::xml_node& node)
{
    return getNumOrNullAttribute(node, "opacity");
}

Json opacityJson(const std::optional<Num>& opacity)
{
    return opacity ? opacity->toJson() : Json(nullptr);
}

// Each fallback matches the StrokeAttribute member default, so an absent attribute and a
// default-built stroke agree. Text that enumFromValue does not match also falls back: a line with
// stroke-linecap="foo" gets butt and is then refused by requireLinecapRound.
StrokeAttribute strokeAttributes(const pugi::xml_node& node)
{
    StrokeAttribute stroke;
    if (const auto color = node.attribute("stroke"))
        stroke.color = Color::fromString(color.value());
    stroke.dashoffset = getNumOrNullAttribute(node, "stroke-dashoffset").value_or(Num(0));
    stroke.linecap =
        enumFromValue<StrokeLinecap>(getStringAttribute(node, "stroke-linecap")).value_or(StrokeLinecap::butt);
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
    // An absent fill or "none" keeps noneFlg true and opacity 0, so nothing is painted; any other
    // text sets the colour and opacity 1.
    if (!text.empty() && text != "none") {
        fill.color = Color::fromString(text);
        fill.noneFlg = false;
        fill.opacity = Num(1.0);
    }
    // fill-opacity overrides either way, so fill="none" with fill-opacity="0.5" keeps noneFlg true
    // but opacity 0.5.
    if (const auto opacity = getNumOrNullAttribute(node, "fill-opacity"))
        fill.opacity = *opacity;
    fill.rule = enumFromValue<FillRule>(getStringAttribute(node, "fill-rule")).value_or(FillRule::nonzero);
    return fill;
}

TransformAttribute transformAttributes(const pugi::xml_node& node)
{
    return TransformAttribute::fromString(getStringAttribute(node, "transform"));
}

void requireLinecapRound(const StrokeAttribute& stroke)
{
    // Without a stroke-linecap attribute the linecap is butt, so such lines and polylines are
    // refused here.
    if (stroke.linecap != StrokeLinecap::round)
        throw SvgParseException("Unsupported StrokeLinecap. " + enumToString(stroke.linecap));
}

void requireLinejoin(const StrokeAttribute& stroke, StrokeLinejoin allowed)
{
    if (stroke.linejoin != allowed)
        throw SvgParseException("Unsupported StrokeLinejoin. " + enumToString(stroke.linejoin));
}

// The generator cannot draw a shape without points.
void requirePoints(const std::vector<Point>& points)
{
    if (points.empty())
        throw SvgParseException("No points specified.");
}

void requireFinite(std::initializer_list<Num> numbers, const std::vector<Point>& points,
                   const TransformAttribute& transform)
{
    // Folds the transform's flag, every point and every number into one result so a single message
    // covers any failure; an empty point list and a default TransformAttribute, whose usable is
    // true, check the numbers alone.
    bool usable = transform.usable;
    for (const auto& point : points)
        usable = usable && isUsableNumber(point.x) && isUsableNumber(point.y);
    for (const auto& number : numbers)
        usable = usable && isUsableNumber(number);
    if (!usable)
        throw SvgParseException("Unsupported geometry that is not finite.");
}

Json geometryJson(const Length& length)
{
    return length.toJson();
}
Json geometryJson(const std::vector<Point>& points)
{
    return jsonList(points);
}

// Reads a drawing element: id, then its geometry, then opacity, stroke, fill and transform, so
// that the first failing attribute decides the message; logs what was read at verbose.
template <typename Element, typename ReadGeometry>
Element parseShape(const pugi::xml_node& node, ReadGeometry readGeometry)
{
    Element element;
    element.id = getStringAttributeExcerpt(node, "id", Twx2Limits::kMaxKeptTextBytes);
    readGeometry(element);
    // Opacity is read before stroke, fill and transform to keep the order of failure, but assigned
    // last; value_or keeps the element's default of 1.0 when none is given.
    const auto opacity = opacityAttribute(node);
    element.stroke = strokeAttributes(node);
    element.fill = fillAttributes(node);
    element.transform = transformAttributes(node);
    element.opacity = opacity.value_or(element.opacity);
    // The log data is built only when verbose logging is on, so this JSON work costs nothing
    // otherwise.
    if (Log::isEnabled(LogLevel::verbose)) {
        Json data{{"id", element.id}};
        element.forEachGeometry([&](const char* name, const auto& value) { data[name] = geometryJson(value); });
        data["opacity"] = opacityJson(opacity);
        data["stroke"] = element.stroke.toJson();
        data["fill"] = element.fill.toJson();
        data["transform"] = element.transform.toJson();
        Log::verbose("Parse " + std::string(localName(node)) + " element.", [&] { return std::move(data); });
    }
    return element;
}

// Geometry and paint numbers of a shape that must be usable.
void requireFiniteShape(std::initializer_list<Num> geometry, const std::vector<Point>& points,
                        const ShapeAttributes& shape)
{
    requireFinite(geometry, points, shape.transform);
    // The second call passes no points and a default transform, so only these four paint numbers
    // are tested; the stroke width is checked by its numeric value alone.
    requireFinite({shape.opacity, shape.stroke.opacity, shape.stroke.width.value, shape.fill.opacity}, {}, {});
}

} // namespace

// Each space-separated item goes whole to Point::fromString, so "  1,2  3,4" yields items "1,2" at
// start 2 and "3,4" at start 7, after which find_first_not_of returns npos and the loop ends.
std::vector<Point> SvgParser::pointAttribute(const pugi::xml_node& node)
{
    std::vector<Point> points;
    const std::string_view text = node.attribute("points").value();
    // Items between single spaces, read in place; a run of spaces is passed over at once.
    for (size_t start = text.find_first_not_of(' '); start < text.size(); start = text.find_first_not_of(' ', start)) {
        // With no later space, npos is clamped to the text size so the last item runs to the end.
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view item = trimText(text.substr(start, end - start));
        start = end + 1;
        // An item empty after trimming is passed over without using any of the points budget.
        if (item.empty())
            continue;
        // The budget is tested before each point is counted, so reading stops at the item after
        // the last allowed one, on whatever page that falls.
        if (_pointsLeft == 0)
            Twx2Budget::refuse({}, Twx2Limits::kMaxPoints, "points");
        --_pointsLeft;
        ++_pointsRead;
        points.push_back(Point::fromString(item));
    }
    return points;
}

SvgElement SvgParser::parse(std::string_view text)
{
    // Counting on the raw text bounds the work given to pugixml; the limits use greater-than, so a
    // page with exactly the limit passes.
    const XmlMarkupCount markup = countXmlMarkup(text);
    if (markup.nodes > Twx2Limits::kMaxXmlNodesPerPage) {
        throw Twx2Exception("the page holds more than " + std::to_string(Twx2Limits::kMaxXmlNodesPerPage) +
                            " XML nodes");
    }
    if (markup.attributes > Twx2Limits::kMaxXmlAttributesPerPage) {
        throw Twx2Exception("the page holds more than " + std::to_string(Twx2Limits::kMaxXmlAttributesPerPage) +
                            " XML attributes");
    }
    const pugi::xml_document document = parseLatin1Xml(text);
    const pugi::xml_node root = document.document_element();
    if (localName(root) != "svg")
        throw SvgParseException("Root element is not \"svg\".");

    // Only element children count, not text or comments, so the limit is enforced before any
    // element is read and the count sizes the reserve below.
    size_t elementCount = 0;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() == pugi::node_element && ++elementCount > Twx2Limits::kMaxElementsPerPage) {
            throw Twx2Exception("the page holds more than " + std::to_string(Twx2Limits::kMaxElementsPerPage) +
                                " elements");
        }
    }

    SvgElement svg;
    svg.children.reserve(elementCount);
    std::size_t backgrounds = 0;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        try {
            ChildElement element = parseElement(child);
            const auto* image = std::get_if<ImageElement>(&element);
            // Only images that Twx2Utils::isBackground accepts are counted; the one past the limit
            // throws inside the try, so it is skipped like any unreadable element while earlier
            // backgrounds stay. With a limit of 1, the second and third backgrounds are both
            // skipped, since the count keeps rising.
            if (image && Twx2Utils::isBackground(*image) && ++backgrounds > Twx2Limits::kMaxBackgroundsPerPage) {
                throw SvgParseException("The page holds more than " +
                                        std::to_string(Twx2Limits::kMaxBackgroundsPerPage) + " background images.");
            }
            svg.children.push_back(std::move(element));
        } catch (const SvgParseException& e) {
            // The same capped excerpt is logged and then moved into skipChildren.
            std::string xml = xmlExcerpt(child, Twx2Limits::kMaxSkippedXmlBytes);
            Log::warn(e.what(), [&] { return Json{{"element", xml}}; });
            svg.skipChildren.push_back(std::move(xml));
        }
    }

    // Root attributes are read after the children; width and height default to pt where other
    // lengths take number.
    svg.id = getStringAttributeExcerpt(root, "id", Twx2Limits::kMaxKeptTextBytes);
    svg.x = lengthAttribute(root, "x");
    svg.y = lengthAttribute(root, "y");
    svg.width = lengthAttribute(root, "width", LengthType::pt);
    svg.height = lengthAttribute(root, "height", LengthType::pt);
    svg.viewBox = ViewBox::fromString(getStringAttribute(root, "viewBox"));

    if (Log::isEnabled(LogLevel::verbose)) {
        Log::verbose("Parse " + std::string(localName(root)) + " element.", [&] {
            return Json{{"id", svg.id},
                        {"x", svg.x.toJson()},
                        {"y", svg.y.toJson()},
                        {"width", svg.width.toJson()},
                        {"height", svg.height.toJson()},
                        {"viewBox", svg.viewBox.toJson()},
                        {"children", "children ..." + std::to_string(svg.children.size()) + " items"},
                        {"skipChildren", "children ..." + std::to_string(svg.skipChildren.size()) + " items"}};
        });
    }
    return svg;
}

ChildElement SvgParser::parseElement(const pugi::xml_node& node)
{
    const std::string_view name = localName(node);
    // Names outside the enum, such as "g" or "path", are refused with the name in the message;
    // "svg" is recognised only to be refused below.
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
    // Reached only for svg, since every other case returns.
    throw SvgParseException("Nested SVG elements are not supported.");
}

RectElement SvgParser::parseRectElement(const pugi::xml_node& node) const
{
    const auto rect = parseShape<RectElement>(node, [&](RectElement& e) {
        e.x = lengthAttribute(node, "x");
        e.y = lengthAttribute(node, "y");
        e.width = lengthAttribute(node, "width");
        e.height = lengthAttribute(node, "height");
        e.rx = lengthAttribute(node, "rx", LengthType::auto_);
        e.ry = lengthAttribute(node, "ry", LengthType::auto_);
    });
    // Checks x, y, width and height together with the paint and transform numbers.
    requireFiniteShape({rect.x.value, rect.y.value, rect.width.value, rect.height.value}, {}, rect);
    return rect;
}

LineElement SvgParser::parseLineElement(const pugi::xml_node& node) const
{
    const auto line = parseShape<LineElement>(node, [&](LineElement& e) {
        e.x1 = lengthAttribute(node, "x1");
        e.x2 = lengthAttribute(node, "x2");
        e.y1 = lengthAttribute(node, "y1");
        e.y2 = lengthAttribute(node, "y2");
    });
    // Caps are checked before the numbers, so a line with butt caps and non-finite coordinates
    // reports the linecap.
    requireLinecapRound(line.stroke);
    requireFiniteShape({line.x1.value, line.x2.value, line.y1.value, line.y2.value}, {}, line);
    return line;
}

PolylineElement SvgParser::parsePolylineElement(const pugi::xml_node& node)
{
    // Not const, because pointAttribute draws on the parser's points budget.
    auto polyline = parseShape<PolylineElement>(node, [&](PolylineElement& e) { e.points = pointAttribute(node); });
    requireLinecapRound(polyline.stroke);
    // Polylines need round joins while polygons need miter, so the default miter join passes for
    // polygons only.
    requireLinejoin(polyline.stroke, StrokeLinejoin::round);
    // An empty or absent points attribute is refused only after the cap and join checks.
    requirePoints(polyline.points);
    requireFiniteShape({}, polyline.points, polyline);
    return polyline;
}

PolygonElement SvgParser::parsePolygonElement(const pugi::xml_node& node)
{
    auto polygon = parseShape<PolygonElement>(node, [&](PolygonElement& e) { e.points = pointAttribute(node); });
    requireLinejoin(polygon.stroke, StrokeLinejoin::miter);
    requirePoints(polygon.points);
    requireFiniteShape({}, polygon.points, polygon);
    return polygon;
}

EllipseElement SvgParser::parseEllipseElement(const pugi::xml_node& node) const
{
    const auto ellipse = parseShape<EllipseElement>(node, [&](EllipseElement& e) {
        e.cx = lengthAttribute(node, "cx");
        e.cy = lengthAttribute(node, "cy");
        e.rx = lengthAttribute(node, "rx");
        e.ry = lengthAttribute(node, "ry");
    });
    requireFiniteShape({ellipse.cx.value, ellipse.cy.value, ellipse.rx.value, ellipse.ry.value}, {}, ellipse);
    return ellipse;
}

ImageElement SvgParser::parseImageElement(const pugi::xml_node& node) const
{
    ImageElement image;
    image.id = getStringAttributeExcerpt(node, "id", Twx2Limits::kMaxKeptTextBytes);
    image.x = lengthAttribute(node, "x");
    image.y = lengthAttribute(node, "y");
    image.width = lengthAttribute(node, "width");
    image.height = lengthAttribute(node, "height");
    // Past the longest picture name it names none, however much longer it is.
    const std::string_view href = node.attribute("xlink:href").value();
    // With _maxHrefBytes of 8, a 20-byte href keeps 9 bytes while a 5-byte one is kept whole.
    image.href = std::string(href.substr(0, std::min(href.size(), _maxHrefBytes + 1)));
    const auto opacity = opacityAttribute(node);
    image.transform = transformAttributes(node);
    image.opacity = opacity.value_or(image.opacity);
    // Every image keeps its own XML text, capped at the same size as a skipped child's excerpt.
    image.xmlString = xmlExcerpt(node, Twx2Limits::kMaxSkippedXmlBytes);
    // Unlike parseShape this is not guarded by isEnabled, and it runs before the number check, so
    // an image with non-finite numbers is logged before it is refused.
    Log::verbose("Parse image element.", [&] {
        return Json{{"id", image.id},
                    {"x", image.x.toJson()},
                    {"y", image.y.toJson()},
                    {"width", image.width.toJson()},
                    {"height", image.height.toJson()},
                    {"href", image.href},
                    {"opacity", opacityJson(opacity)},
                    {"transform", image.transform.toJson()}};
    });
    // An image has no stroke or fill, so its opacity is checked here alongside its geometry and
    // transform.
    requireFinite({image.x.value, image.y.value, image.width.value, image.height.value, image.opacity}, {},
                  image.transform);
    return image;
}

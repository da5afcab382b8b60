#pragma once

#include "twx2/svg_elements.h"
#include "twx2/twx2_limits.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

// Reads one page: an svg root whose direct children are the six drawing elements.
// A child that cannot be read is left out and its XML text recorded in skipChildren;
// a root that cannot be read raises SvgParseException; malformed XML raises XmlParseError. A page
// past Twx2Limits' bounds of XML nodes and attributes is refused with Twx2Exception before it is
// parsed.
class SvgParser {
public:
    // Points are counted as they are read: past maxPoints the page is refused at once with
    // Twx2Exception, before more of it is read. An image's href is kept up to one byte past
    // maxHrefBytes, the longest picture name it may name. Ids are kept up to
    // Twx2Limits::kMaxKeptTextBytes: only their start is read (the background's prefix, the log).
    explicit SvgParser(std::size_t maxPoints = Twx2Limits::kMaxPoints,
                       std::size_t maxHrefBytes = Twx2Limits::kMaxKeptHrefBytes)
        : _pointsLeft(maxPoints), _maxHrefBytes(maxHrefBytes)
    {
    }

    // The text's bytes are taken one character per byte.
    SvgElement parse(std::string_view text);
    // Points of the polylines and polygons read so far, left-out elements included.
    std::size_t pointsRead() const { return _pointsRead; }

private:
    ChildElement parseElement(const pugi::xml_node& node);
    RectElement parseRectElement(const pugi::xml_node& node) const;
    LineElement parseLineElement(const pugi::xml_node& node) const;
    PolylineElement parsePolylineElement(const pugi::xml_node& node);
    PolygonElement parsePolygonElement(const pugi::xml_node& node);
    EllipseElement parseEllipseElement(const pugi::xml_node& node) const;
    ImageElement parseImageElement(const pugi::xml_node& node) const;
    std::vector<Point> pointAttribute(const pugi::xml_node& node);

    std::size_t _pointsLeft;
    const std::size_t _maxHrefBytes;
    std::size_t _pointsRead = 0;
};

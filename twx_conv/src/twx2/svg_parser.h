#pragma once

#include "twx2/svg_elements.h"

#include <pugixml.hpp>

#include <string_view>

// Reads one page: an svg root whose direct children are the six drawing elements.
// A child that cannot be read is left out and its XML text recorded in skipChildren;
// a root that cannot be read raises SvgParseException; malformed XML raises XmlParseError.
class SvgParser {
public:
    // The text's bytes are taken one character per byte.
    SvgElement parse(std::string_view text) const;

private:
    ChildElement parseElement(const pugi::xml_node& node) const;
    RectElement parseRectElement(const pugi::xml_node& node) const;
    LineElement parseLineElement(const pugi::xml_node& node) const;
    PolylineElement parsePolylineElement(const pugi::xml_node& node) const;
    PolygonElement parsePolygonElement(const pugi::xml_node& node) const;
    EllipseElement parseEllipseElement(const pugi::xml_node& node) const;
    ImageElement parseImageElement(const pugi::xml_node& node) const;
};

#pragma once

#include "common/num.h"

#include <pugixml.hpp>

#include <cstddef>

#include <optional>
#include <string>
#include <string_view>

// Upper bounds of what a document parses into, counted in one pass over its bytes, which no
// markup can hide from: every node (element, comment, CDATA, declaration) starts with a '<' that
// closes no element, and every attribute holds a '='. The document's text nodes lie between
// markup, so they are at most one more than twice the nodes.
struct XmlMarkupCount {
    std::size_t nodes = 0;
    std::size_t attributes = 0;
};
XmlMarkupCount countXmlMarkup(std::string_view bytes);

// Parses a document whose bytes are taken one character per byte (no UTF-8 decoding).
// No DTD processing and no external entities. Throws XmlParseError.
pugi::xml_document parseLatin1Xml(std::string_view bytes);

// The name without any namespace prefix.
std::string_view localName(const pugi::xml_node& element);

// Attributes are found by their full written name, prefix included.
std::string getStringAttribute(const pugi::xml_node& element, const char* name);
std::optional<Num> getNumOrNullAttribute(const pugi::xml_node& element, const char* name);

// The attribute's text (empty when absent) cut to at most maxBytes bytes at a character's
// start and then marked with "...": an id may be megabytes long, and only its start is used.
std::string getStringAttributeExcerpt(const pugi::xml_node& element, const char* name, std::size_t maxBytes);

// The start of the element written back as XML text: at most maxBytes bytes, cut at a character's
// start and then marked with "...". A page of nested groups may be megabytes long.
std::string xmlExcerpt(const pugi::xml_node& element, std::size_t maxBytes);

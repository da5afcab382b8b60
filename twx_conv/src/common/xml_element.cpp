/*
 * Helpers over pugixml: reading Latin-1 bytes into a document that must have a root element, and
 * reading names, attributes and raw markup from an element.
 */
#include "common/xml_element.h"

#include <sstream>

pugi::xml_document parseLatin1Xml(std::string_view bytes)
{
    pugi::xml_document document;
    // DOCTYPE content is left unread and only the predefined and numeric entities are expanded.
    // Attribute values keep their line breaks as written.
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_latin1);
    // A parse failure becomes XmlParseError with pugixml's description and byte offset; a document
    // with no element is refused as well.
    if (!result)
        throw XmlParseError(std::string(result.description()) + " at offset " + std::to_string(result.offset));
    if (!document.document_element())
        throw XmlParseError("No root element");
    return document;
}

std::string_view localName(const pugi::xml_node& element)
{
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    // Drops a namespace prefix, so "svg:rect" gives "rect", and a name with no colon is returned
    // whole.
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string getStringAttribute(const pugi::xml_node& element, const char* name)
{
    return element.attribute(name).value();
}

// An absent attribute and an unreadable value both give nullopt.
std::optional<Num> getNumOrNullAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return std::nullopt;
    return Num::tryParse(attribute.value());
}

std::string xmlText(const pugi::xml_node& element)
{
    std::ostringstream out;
    element.print(out, "", pugi::format_raw);
    return out.str();
}

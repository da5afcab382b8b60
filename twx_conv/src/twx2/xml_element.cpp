/*
 * Reads one page's XML and pulls bounded pieces out of it. countXmlMarkup bounds the parse in one
 * pass over the raw bytes before parseLatin1Xml builds the tree, and the helpers below then read
 * names, numbers and excerpts from its nodes. The excerpts pass through textExcerpt, so a long id
 * or a large subtree keeps at most maxBytes plus its marker.
 */
#include "twx2/xml_element.h"

#include "common/text_split.h"
#include "twx_conv/exceptions.h"

#include <algorithm>

pugi::xml_document parseLatin1Xml(std::string_view bytes)
{
    pugi::xml_document document;
    // DOCTYPE content is left unread and only the predefined and numeric entities are expanded.
    // Attribute values keep their line breaks as written.
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_latin1);
    if (!result)
        throw XmlParseError(std::string(result.description()) + " at offset " + std::to_string(result.offset));
    if (!document.document_element())
        throw XmlParseError("No root element");
    return document;
}

XmlMarkupCount countXmlMarkup(std::string_view bytes)
{
    XmlMarkupCount count;
    // An '=' or '<' inside text or a value is counted too, so the counts err high, never low.
    // Example: "<a x='1'/>" gives one node and one attribute.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '=')
            ++count.attributes;
        else if (bytes[i] == '<' && (i + 1 == bytes.size() || bytes[i + 1] != '/'))
            ++count.nodes;
    }
    return count;
}

std::string_view localName(const pugi::xml_node& element)
{
    const std::string_view name = element.name();
    // Only the first colon splits off the prefix: "svg:g" gives "g", and a name without a colon
    // comes back whole.
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string getStringAttribute(const pugi::xml_node& element, const char* name)
{
    return element.attribute(name).value();
}

std::optional<Num> getNumOrNullAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return std::nullopt;
    return Num::tryParse(attribute.value());
}

namespace {

// Keeps the first bytes written and counts the rest, so no more than those is held.
class ExcerptWriter : public pugi::xml_writer {
public:
    explicit ExcerptWriter(std::size_t maxBytes) : _maxBytes(maxBytes) {}

    void write(const void* data, size_t size) override
    {
        // Room is maxBytes + 1 less what is held, never below zero. The one byte past the bound
        // lets textExcerpt see that there was more and add its marker. Example: with maxBytes 256
        // and 250 held, room is 7; once 257 are held, later writes append nothing.
        const std::size_t room = _maxBytes + 1 - std::min(_text.size(), _maxBytes + 1);
        _text.append(static_cast<const char*>(data), std::min(size, room));
    }

    std::string take() const { return textExcerpt(_text, _maxBytes); }

private:
    const std::size_t _maxBytes;
    std::string _text;
};

} // namespace

std::string getStringAttributeExcerpt(const pugi::xml_node& element, const char* name, std::size_t maxBytes)
{
    return textExcerpt(element.attribute(name).value(), maxBytes);
}

std::string xmlExcerpt(const pugi::xml_node& element, std::size_t maxBytes)
{
    ExcerptWriter writer(maxBytes);
    // format_raw writes no indentation or line breaks.
    element.print(writer, "", pugi::format_raw);
    return writer.take();
}

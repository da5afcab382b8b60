#include "twx2/twx2_container.h"

#include "common/exceptions.h"
#include "common/log.h"
#include "common/num_format.h"
#include "common/text_form.h"
#include "twx2/svg_parser.h"
#include "twx2/twx2_utils.h"

namespace {

using Json = nlohmann::ordered_json;

// Each byte becomes the character of that code (0 to 255), held as UTF-8.
std::string latin1ToUtf8(const QByteArray& bytes)
{
    std::string text;
    text.reserve(static_cast<size_t>(bytes.size()));
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            text += ch;
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

} // namespace

Twx2Page Twx2Page::fromString(const std::string& filename, std::string_view text)
{
    try {
        return {filename, SvgParser().parse(text)};
    } catch (const SvgParseException& e) {
        Log::error("Failed while parsing SVG file.", Json{{"filename", filename}}, &e);
        throw Twx2Exception();
    }
}

Twx2Container Twx2Container::fromArchive(const ZipArchive& archive, const std::optional<Length>& referenceWidth,
                                         const std::optional<Length>& referenceHeight)
{
    Log::debug("Zip binary data decoded into archive file.", Json{{"files", archive.entries().size()}});
    Twx2Container container;
    std::optional<Length> width = referenceWidth;
    std::optional<Length> height = referenceHeight;

    for (const ZipEntry& entry : archive.entries()) {
        const std::string& name = entry.name;
        const Json data{{"filename", name}, {"size", formatGrouped(static_cast<std::int64_t>(entry.size)) + " bytes"}};
        Log::debug("extract file.", data);
        if (!entry.isFile)
            Log::warn("Directory was detected in the compressed file.", data);

        if (name.starts_with("page_") && name.ends_with(".svg")) {
            Twx2Page page = Twx2Page::fromString(name, std::string_view(entry.content.constData(), entry.content.size()));
            if (!width || !height) {
                width = page.svg.width;
                height = page.svg.height;
            } else if (page.svg.width != *width || page.svg.height != *height) {
                throw Twx2Exception();
            }
            container.pages.push_back(std::move(page));
        } else if (name.ends_with(".png")) {
            const size_t dot = name.rfind('.');
            container.images.push_back({name, "image/" + name.substr(dot + 1), entry.content});
        } else if (name.starts_with("bgInfoPage_")) {
            container.bgInfoPages.push_back({name, latin1ToUtf8(entry.content)});
        } else {
            Log::warn("Process could not be determined from the file name.", Json{{"filename", name}});
        }
    }

    if (width)
        container.screenWidth = width->value;
    if (height)
        container.screenHeight = height->value;
    return container;
}

Twx2Container Twx2Container::checkImage() const
{
    Twx2Container checked{{}, images, bgInfoPages, screenWidth, screenHeight};
    checked.pages.reserve(pages.size());
    for (const Twx2Page& page : pages) {
        Twx2Page current = page;
        for (const ChildElement& child : page.svg.children) {
            const auto* image = std::get_if<ImageElement>(&child);
            if (!image || Twx2Utils::findImage(images, image->href))
                continue;
            Log::warn("referenced href does not exist in Twx2Image array.", Json{{"id", image->id}, {"href", image->href}});
            current.svg = current.svg.skipElem(*image);
        }
        checked.pages.push_back(std::move(current));
    }
    return checked;
}

std::map<std::string, std::vector<std::string>> Twx2Container::getSkipList() const
{
    std::map<std::string, std::vector<std::string>> skipList;
    for (const Twx2Page& page : pages) {
        if (!page.svg.skipChildren.empty())
            skipList[page.filename] = page.svg.skipChildren;
    }
    return skipList;
}

std::string Twx2Page::toString() const
{
    return TextForm("Twx2Page")
        .field("filename", filename)
        .field("svg", svg)
        .str();
}

std::string Twx2Image::toString() const
{
    return TextForm("Twx2Image")
        .field("filename", filename)
        .field("mimeType", mimeType)
        .field("data", data)
        .str();
}

std::string Twx2BgInfoPage::toString() const
{
    return TextForm("Twx2BgInfoPage")
        .field("filename", filename)
        .field("text", text)
        .str();
}

std::string Twx2Container::toString() const
{
    return TextForm("Twx2Container")
        .field("pages", pages)
        .field("images", images)
        .field("bgInfoPages", bgInfoPages)
        .field("screenWidth", screenWidth)
        .field("screenHeight", screenHeight)
        .str();
}

#include "twx2/twx2_container.h"

#include "common/log.h"
#include "common/num_format.h"
#include "common/text_form.h"
#include "common/xml_element.h"
#include "twx2/svg_parser.h"
#include "twx2/twx2_limits.h"
#include "twx2/twx2_utils.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <unordered_map>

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

std::string lengthText(const Length& length) { return length.value.toString() + std::string(enumValue(length.type)); }

std::size_t pointCount(const ChildElement& element)
{
    return std::visit(
        [](const auto& e) -> std::size_t {
            if constexpr (requires { e.points; })
                return e.points.size();
            else
                return 0;
        },
        element);
}

// Work that grows with the file: checked against the file's limits as the entries are read.
struct Workload {
    std::size_t pages = 0;
    std::size_t pictures = 0;
    std::size_t elements = 0;
    std::size_t points = 0;
    std::uint64_t picturePixels = 0;

    void addPage(const std::string& name, const SvgElement& svg)
    {
        elements += svg.children.size() + svg.skipChildren.size();
        for (const ChildElement& child : svg.children)
            points += pointCount(child);
        if (elements > Twx2Limits::kMaxElements)
            throw Twx2Exception(name + ": the file holds more than " + std::to_string(Twx2Limits::kMaxElements) + " elements");
        if (points > Twx2Limits::kMaxPoints)
            throw Twx2Exception(name + ": the file holds more than " + std::to_string(Twx2Limits::kMaxPoints) + " points");
    }
};

void requireCount(std::size_t& count, std::size_t limit, const std::string& name, const char* what)
{
    if (++count > limit)
        throw Twx2Exception(name + ": the file holds more than " + std::to_string(limit) + " " + what);
}

Twx2Page readPage(const ZipEntry& entry)
{
    if (entry.size > Twx2Limits::kMaxPageBytes) {
        throw Twx2Exception(entry.name + ": the page is larger than " + std::to_string(Twx2Limits::kMaxPageBytes)
                            + " bytes");
    }
    try {
        return Twx2Page::fromString(entry.name, std::string_view(entry.content.constData(), entry.content.size()));
    } catch (const XmlParseError& e) {
        throw XmlParseError(entry.name + ": " + e.what());
    }
}

} // namespace

Twx2Page Twx2Page::fromString(const std::string& filename, std::string_view text)
{
    try {
        return {filename, SvgParser().parse(text)};
    } catch (const SvgParseException& e) {
        Log::error("Failed while parsing SVG file.", [&] { return Json{{"filename", filename}}; }, &e);
        throw Twx2Exception(filename + ": " + e.what());
    } catch (const Twx2Exception& e) {
        throw Twx2Exception(filename + ": " + e.what());
    }
}

Twx2Container Twx2Container::fromArchive(const ZipArchive& archive, const std::optional<Length>& referenceWidth,
                                         const std::optional<Length>& referenceHeight)
{
    Log::debug("Zip binary data decoded into archive file.", [&] { return Json{{"files", archive.entries().size()}}; });
    Twx2Container container;
    std::optional<Length> width = referenceWidth;
    std::optional<Length> height = referenceHeight;
    Workload workload;

    for (const ZipEntry& entry : archive.entries()) {
        const std::string& name = entry.name;
        const auto data = [&] {
            return Json{{"filename", name}, {"size", formatGrouped(static_cast<std::int64_t>(entry.size)) + " bytes"}};
        };
        Log::debug("extract file.", data);
        if (!entry.isFile)
            Log::warn("Directory was detected in the compressed file.", data);

        if (name.starts_with("page_") && name.ends_with(".svg")) {
            requireCount(workload.pages, Twx2Limits::kMaxPages, name, "pages");
            Twx2Page page = readPage(entry);
            if (!width || !height) {
                width = page.svg.width;
                height = page.svg.height;
            } else if (page.svg.width != *width || page.svg.height != *height) {
                throw Twx2Exception(name + ": page size " + lengthText(page.svg.width) + " x " + lengthText(page.svg.height)
                                    + " differs from " + lengthText(*width) + " x " + lengthText(*height));
            }
            workload.addPage(name, page.svg);
            container.pages.push_back(std::move(page));
        } else if (name.ends_with(".png")) {
            requireCount(workload.pictures, Twx2Limits::kMaxPictures, name, "pictures");
            const size_t dot = name.rfind('.');
            Twx2Image picture{name, "image/" + name.substr(dot + 1), entry.content};
            if (const auto fault = Twx2Utils::pictureFault(picture, workload.picturePixels)) {
                Log::warn("Unsupported image data.", [&] { return Json{{"filename", name}, {"reason", *fault}}; });
                continue;
            }
            container.images.push_back(std::move(picture));
        } else if (name.starts_with("bgInfoPage_")) {
            container.bgInfoPages.push_back({name, latin1ToUtf8(entry.content)});
        } else {
            Log::warn("Process could not be determined from the file name.", [&] { return Json{{"filename", name}}; });
        }
    }

    if (width)
        container.screenWidth = width->value;
    if (height)
        container.screenHeight = height->value;
    return container;
}

Twx2Container Twx2Container::checkImage() &&
{
    std::unordered_map<std::string_view, std::uint64_t> pictureBytes;
    for (const Twx2Image& image : images)
        pictureBytes.try_emplace(image.filename, static_cast<std::uint64_t>(image.data.size()));
    std::uint64_t shownBytes = 0;
    for (Twx2Page& page : pages) {
        std::vector<ChildElement>& children = page.svg.children;
        // Removed in one pass; each left-out element's text is listed in document order.
        const auto kept = std::remove_if(children.begin(), children.end(), [&](const ChildElement& child) {
            const auto* image = std::get_if<ImageElement>(&child);
            if (!image)
                return false;
            if (const auto picture = pictureBytes.find(image->href); picture != pictureBytes.end()) {
                shownBytes += picture->second;
                if (shownBytes > Twx2Limits::kMaxShownPictureBytes) {
                    throw Twx2Exception(page.filename + ": the pages show more than "
                                        + std::to_string(Twx2Limits::kMaxShownPictureBytes) + " bytes of pictures");
                }
                return false;
            }
            Log::warn("referenced href does not exist in Twx2Image array.",
                      [&] { return Json{{"id", image->id}, {"href", image->href}}; });
            page.svg.skipChildren.push_back(image->xmlString);
            return true;
        });
        children.erase(kept, children.end());
    }
    return std::move(*this);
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

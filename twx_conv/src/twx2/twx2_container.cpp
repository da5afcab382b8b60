/*
 * Turns a decoded ZipArchive into a Twx2Container, walking the entries in order and sorting them
 * by name. Pages are parsed, here or ahead by PagesAhead, and must all share one size. PNG
 * pictures have their header read once per content. bgInfoPage_ entries keep only their opening
 * text, and anything else is logged. Every count is charged to a Twx2Budget, the caller's or a
 * fresh one. checkImage, run on the filled container, then drops image elements whose href names
 * no kept picture, and getSkipList reports those elements per page.
 */
#include "twx2/twx2_container.h"

#include "common/log.h"
#include "common/num_format.h"
#include "common/text_form.h"
#include "twx2/pages_ahead.h"
#include "twx2/picture_reader.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// Each byte becomes the character of that code (0 to 255), held as UTF-8.
std::string latin1ToUtf8(const QByteArray& bytes)
{
    // Reserving the input size covers ASCII text; each byte of 0x80 or more grows the output by
    // one more byte.
    std::string text;
    text.reserve(static_cast<size_t>(bytes.size()));
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            text += ch;
        } else {
            // Two-byte UTF-8: 0xE9 becomes 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::string lengthText(const Length& length)
{
    // The value followed by the unit name, used in the page-size mismatch message.
    return length.value.toString() + std::string(enumValue(length.type));
}

// `fileElements`: what the file's pages before this one count toward a heavy file.
void chargeElements(Twx2Budget& budget, const std::string& name, const SvgElement& svg, std::size_t& fileElements)
{
    // Kept and left-out children both count toward the element limit.
    Twx2Budget::charge(budget.elements, svg.children.size() + svg.skipChildren.size(), Twx2Limits::kMaxElements, name,
                       "elements");
    // The engine holds the elements that become slides, not those left out.
    std::size_t polygons = 0;
    std::size_t points = 0;
    // Only polylines and polygons contribute points to the engine estimate; polygons are also
    // counted on their own.
    for (const ChildElement& child : svg.children) {
        if (const auto* polyline = std::get_if<PolylineElement>(&child)) {
            points += polyline->points.size();
        } else if (const auto* polygon = std::get_if<PolygonElement>(&child)) {
            ++polygons;
            points += polygon->points.size();
        }
    }
    // The elements of a crowded page past the uncrowded share are charged as such already.
    const std::size_t before =
        std::exchange(fileElements, fileElements + std::min(svg.children.size(), Twx2Limits::kElementsOnUncrowdedPage));
    // Charging the difference each page makes the heavy-file charges over a file add up to
    // heavyFileEngineBytes(final count) minus heavyFileEngineBytes(0).
    budget.chargeSlides(Twx2Limits::pageEngineBytes(svg.children.size(), polygons, points) +
                            Twx2Limits::heavyFileEngineBytes(fileElements) - Twx2Limits::heavyFileEngineBytes(before),
                        name);
}

// What an href keeps: as much as the log shows, or the longest name it can name; a longer href
// is kept only as far as it shows that it names none.
std::size_t maxHrefBytes(const ZipArchive& archive)
{
    // Never below the kept-text length, and raised to the longest picture name, so an href naming
    // any picture is kept whole.
    std::size_t longest = Twx2Limits::kMaxKeptTextBytes;
    for (const ZipEntry& entry : archive.entries()) {
        // The same test order as fromArchive, pages before .png, so a page entry never counts as a
        // picture here.
        if (!isPageEntry(entry.name) && entry.name.ends_with(".png"))
            longest = std::max(longest, entry.name.size());
    }
    return longest;
}

} // namespace

Twx2Page Twx2Page::fromString(const std::string& filename, std::string_view text)
{
    // A fresh budget, so this page is checked against the limits alone.
    Twx2Budget budget;
    return fromString(filename, text, budget);
}

Twx2Page Twx2Page::fromString(const std::string& filename, std::string_view text, Twx2Budget& budget,
                              std::size_t maxHrefBytes)
{
    // Parsing is allowed only the points still left, and the budget grows by what the page used.
    ParsedPage parsed = parsePage(filename, text, Twx2Limits::kMaxPoints - budget.points, maxHrefBytes);
    budget.points += parsed.points;
    return std::move(parsed.page);
}

Twx2Container Twx2Container::fromArchive(const ZipArchive& archive, const std::optional<Length>& referenceWidth,
                                         const std::optional<Length>& referenceHeight)
{
    // A fresh budget: the archive is checked as the only file of its presentation.
    Twx2Budget budget;
    return fromArchive(archive, referenceWidth, referenceHeight, budget);
}

Twx2Container Twx2Container::fromArchive(const ZipArchive& archive, const std::optional<Length>& referenceWidth,
                                         const std::optional<Length>& referenceHeight, Twx2Budget& budget)
{
    Log::debug("Zip binary data decoded into archive file.", [&] { return Json{{"files", archive.entries().size()}}; });
    Twx2Container container;
    // With both references given, every page must match them; with either missing, the first page
    // sets both.
    std::optional<Length> width = referenceWidth;
    std::optional<Length> height = referenceHeight;

    // Computed once so pages parsed ahead and pages parsed here use the same href limit.
    const std::size_t hrefBytes = maxHrefBytes(archive);
    PagesAhead ahead(archive, hrefBytes, budget);
    std::size_t fileElements = 0;
    for (std::size_t index = 0; index < archive.entries().size(); ++index) {
        const ZipEntry& entry = archive.entries()[index];
        const std::string& name = entry.name;
        const auto data = [&] {
            return Json{{"filename", name}, {"size", formatGrouped(static_cast<std::int64_t>(entry.size)) + " bytes"}};
        };
        Log::debug("extract file.", data);
        // A directory is only warned about; the name checks below still run.
        if (!entry.isFile)
            Log::warn("Directory was detected in the compressed file.", data);

        if (isPageEntry(name)) {
            // The page is counted before it is parsed.
            Twx2Budget::charge(budget.pages, 1, Twx2Limits::kMaxPages, name, "pages");
            // A page PagesAhead already parsed is taken from it; otherwise it is parsed now with
            // the points remaining.
            ParsedPage parsed = ahead.holds(index)
                                    ? ahead.take(index)
                                    : readPage(archive, index, Twx2Limits::kMaxPoints - budget.points, hrefBytes);
            // A page parsed ahead may have read what the pages before it left of the points.
            if (parsed.points > Twx2Limits::kMaxPoints - budget.points)
                Twx2Budget::refuse(name, Twx2Limits::kMaxPoints, "points");
            budget.points += parsed.points;
            Twx2Page page = std::move(parsed.page);
            if (!width || !height) {
                width = page.svg.width;
                height = page.svg.height;
            } else if (page.svg.width != *width || page.svg.height != *height) {
                throw Twx2Exception(name + ": page size " + lengthText(page.svg.width) + " x " +
                                    lengthText(page.svg.height) + " differs from " + lengthText(*width) + " x " +
                                    lengthText(*height));
            }
            // Charged only after the size check, and the page is kept only once every charge has
            // passed.
            chargeElements(budget, name, page.svg, fileElements);
            container.pages.push_back(std::move(page));
        } else if (name.ends_with(".png")) {
            Twx2Budget::charge(budget.pictures, 1, Twx2Limits::kMaxPictures, name, "pictures");
            const size_t dot = name.rfind('.');
            // read checks the CRC and throws a ZipArchiveError naming the entry on a mismatch;
            // since the name ends in ".png", the type is "image/png".
            Twx2Image picture{name, "image/" + name.substr(dot + 1), archive.read(index)};
            // Each picture's header is read once per presentation, and its decoded bytes charged
            // with it, before any is decoded.
            PictureContent content{picture.mimeType, picture.data};
            // Keyed by type and bytes, so the same picture under several names or files is read
            // and charged once.
            auto header = budget.headers.find(content);
            if (header == budget.headers.end()) {
                PictureReader::PictureHeader read = PictureReader::readHeader(picture);
                // A faulty header is charged nothing but still cached, so the same content is not
                // read again.
                if (!read.fault) {
                    Twx2Budget::charge(budget.pictureBytes, read.decodedBytes(), Twx2Limits::kMaxPictureBytes, name,
                                       "bytes of decoded pictures");
                }
                header = budget.headers.emplace(std::move(content), std::move(read)).first;
            }
            if (header->second.fault) {
                Log::warn("Unsupported image data.", [&] {
                    return Json{{"filename", name}, {"reason", *header->second.fault}};
                });
                // A picture left out here is absent from images, so checkImage later skips the
                // elements naming it.
                continue;
            }
            container.images.push_back(std::move(picture));
        } else if (name.starts_with("bgInfoPage_")) {
            // Never read by the conversion: only its start is kept, for the container's text form.
            const QByteArray start = archive.readStart(index, Twx2Limits::kMaxKeptTextBytes + 1);
            std::string text =
                latin1ToUtf8(start.first(std::min<qsizetype>(start.size(), Twx2Limits::kMaxKeptTextBytes)));
            // "..." marks text that was cut.
            if (start.size() > static_cast<qsizetype>(Twx2Limits::kMaxKeptTextBytes))
                text += "...";
            container.bgInfoPages.push_back({name, std::move(text)});
        } else {
            Log::warn("Process could not be determined from the file name.", [&] { return Json{{"filename", name}}; });
        }
    }

    // Only the values are kept, without units; with no pages and no references the screen sizes
    // stay as initialized.
    if (width)
        container.screenWidth = width->value;
    if (height)
        container.screenHeight = height->value;
    return container;
}

Twx2Container Twx2Container::checkImage() &&
{
    // A fresh budget: shown pictures are charged as for a presentation of this file alone.
    Twx2Budget budget;
    return std::move(*this).checkImage(budget);
}

Twx2Container Twx2Container::checkImage(Twx2Budget& budget) &&
{
    // The first picture of a name is the one an href names; each picture is charged once per
    // presentation, when first shown.
    std::unordered_map<std::string_view, const Twx2Image*> byName;
    for (const Twx2Image& image : images)
        byName.try_emplace(image.filename, &image);
    for (Twx2Page& page : pages) {
        std::vector<ChildElement>& children = page.svg.children;
        // Removed in one pass; each left-out element's text is listed in document order.
        const auto kept = std::remove_if(children.begin(), children.end(), [&](const ChildElement& child) {
            const auto* image = std::get_if<ImageElement>(&child);
            if (!image)
                return false;
            if (const auto picture = byName.find(image->href); picture != byName.end()) {
                PictureContent content{picture->second->mimeType, picture->second->data};
                if (!budget.shownCharged.count(content)) {
                    // Charged to the page that first shows the picture, by its stored (encoded)
                    // size.
                    budget.chargeShownPicture(static_cast<std::uint64_t>(content.bytes.size()), page.filename);
                    budget.shownCharged.insert(std::move(content));
                }
                return false;
            }
            Log::warn("referenced href does not exist in Twx2Image array.", [&] {
                return Json{{"id", image->id}, {"href", image->href}};
            });
            // The element's XML is kept for the skip list before the element is removed.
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
    // Only pages with left-out elements get an entry, keyed by page filename.
    for (const Twx2Page& page : pages) {
        if (!page.svg.skipChildren.empty())
            skipList[page.filename] = page.svg.skipChildren;
    }
    return skipList;
}

std::string Twx2Page::toString() const
{
    return TextForm("Twx2Page").field("filename", filename).field("svg", svg).str();
}

std::string Twx2Image::toString() const
{
    return TextForm("Twx2Image").field("filename", filename).field("mimeType", mimeType).field("data", data).str();
}

std::string Twx2BgInfoPage::toString() const
{
    return TextForm("Twx2BgInfoPage").field("filename", filename).field("text", text).str();
}

// Text forms for logs and tests, built field by field with TextForm.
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

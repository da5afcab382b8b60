#pragma once

#include "twx2/svg_elements.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_limits.h"
#include "twx2/zip_archive.h"

#include <QByteArray>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Twx2Page {
    std::string filename;
    SvgElement svg;

    // Throws Twx2Exception when the parser rejects the page or its points pass what the budget
    // has left; malformed XML raises XmlParseError. The points read are charged to the budget.
    static Twx2Page fromString(const std::string& filename, std::string_view text);
    // An image's href is kept up to one byte past maxHrefBytes, the longest picture name.
    static Twx2Page fromString(const std::string& filename, std::string_view text, Twx2Budget& budget,
                               std::size_t maxHrefBytes = Twx2Limits::kMaxKeptHrefBytes);

    std::string toString() const;
    friend bool operator==(const Twx2Page&, const Twx2Page&) = default;
};

struct Twx2Image {
    std::string filename;
    std::string mimeType;
    QByteArray data;

    std::string toString() const;
    friend bool operator==(const Twx2Image&, const Twx2Image&) = default;
};

struct Twx2BgInfoPage {
    std::string filename;
    // One character per byte of the entry's first Twx2Limits::kMaxKeptTextBytes bytes, marked
    // with "..." when there are more: nothing reads more of it.
    std::string text;

    std::string toString() const;
    friend bool operator==(const Twx2BgInfoPage&, const Twx2BgInfoPage&) = default;
};

// One received whiteboard file: its pages, pictures and background-information pages.
struct Twx2Container {
    std::vector<Twx2Page> pages;
    std::vector<Twx2Image> images;
    std::vector<Twx2BgInfoPage> bgInfoPages;
    std::optional<Num> screenWidth;
    std::optional<Num> screenHeight;

    // Every page must have the reference size; without a reference the first page sets it.
    // Throws Twx2Exception when a page is rejected, differs in size, or the file would take the
    // budget past one of Twx2Limits; what the file uses is charged to the budget as it is read.
    // A picture without a size of its type is left out with a warning (whether it decodes is
    // checked apart: PictureChecks).
    static Twx2Container fromArchive(const ZipArchive& archive, const std::optional<Length>& referenceWidth,
                                     const std::optional<Length>& referenceHeight);
    static Twx2Container fromArchive(const ZipArchive& archive, const std::optional<Length>& referenceWidth,
                                     const std::optional<Length>& referenceHeight, Twx2Budget& budget);

    // The container whose pages lack the image elements that name no picture of the container.
    // Each picture shown is charged once to the budget's shown bytes: Twx2Exception past the
    // limit. Works in place: the pages are not copied.
    Twx2Container checkImage() &&;
    Twx2Container checkImage(Twx2Budget& budget) &&;

    // Page file name to the XML texts of the elements left out of that page.
    std::map<std::string, std::vector<std::string>> getSkipList() const;

    std::string toString() const;
    friend bool operator==(const Twx2Container&, const Twx2Container&) = default;
};

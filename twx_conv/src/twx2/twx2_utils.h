#pragma once

#include "twx2/svg_elements.h"
#include "twx2/twx2_container.h"

#include <QImage>
#include <QSize>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace Twx2Utils {

// What the picture's header says: its size, or why it cannot be used (no size of the type
// that its mime type names). Reads the header only.
struct PictureHeader {
    QSize size;
    std::optional<std::string> fault;

    std::uint64_t pixels() const
    {
        return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
    }
};
PictureHeader readPictureHeader(const Twx2Image& picture);

// The picture's pixels, decoded as the type its mime type names within the allocation limit,
// or why it does not decode. Safe to call for several pictures at once from several threads.
struct DecodedPicture {
    QImage image;
    std::optional<std::string> fault;
};
DecodedPicture decodePicture(const Twx2Image& picture);

// The page's background: its first image element whose id starts with "background"; nothing
// when there is none.
const ImageElement* backgroundOf(const SvgElement& page);

// The whole pixels that a background shows of its picture: the picture cut to the screen at
// the element's negated position, truncated toward zero and kept inside the picture.
struct CutRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    std::uint64_t pixels() const { return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height); }
    friend auto operator<=>(const CutRect&, const CutRect&) = default;
};
// Nothing when the rectangle is empty (no screen size, or a picture without pixels).
std::optional<CutRect> cutRect(QSize pictureSize, const ImageElement& element, std::optional<Num> screenWidth,
                               std::optional<Num> screenHeight);
bool isWhole(const CutRect& rect, QSize pictureSize);

// The cut-out as PNG; nothing when it cannot be encoded.
std::optional<QByteArray> encodeCut(const QImage& picture, const CutRect& rect);

} // namespace Twx2Utils

#pragma once

#include "twx2/svg_elements.h"
#include "twx2/twx2_container.h"

#include <QImage>
#include <QSize>

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace Twx2Utils {

// Whether the image may be the page's background: its id starts with "background".
bool isBackground(const ImageElement& image);
// The page's background: its first image element whose id starts with "background"; nothing
// when there is none.
const ImageElement* backgroundOf(const SvgElement& page);
// Every image element of the page whose id starts with "background", in order: each stands in
// as the background when the pictures of those before it are left out.
std::vector<const ImageElement*> backgroundsOf(const SvgElement& page);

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

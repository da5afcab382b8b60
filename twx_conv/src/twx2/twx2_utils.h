#pragma once

#include "twx2/svg_elements.h"
#include "twx2/twx2_container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Twx2Utils {

// What the picture's header says: its pixels, or why it cannot be used (no size of the type
// that its mime type names). Reads the header only.
struct PictureHeader {
    std::uint64_t pixels = 0;
    std::optional<std::string> fault;
};
PictureHeader readPictureHeader(const Twx2Image& picture);

// Why the picture cannot be used: it does not decode as the type its mime type names. Nothing
// when it decodes. Safe to call for several pictures at once from several threads.
std::optional<std::string> pictureDecodeFault(const Twx2Image& picture);

// The bytes of the picture that the element shows, as stored.
// With crop, the picture is decoded (PNG only), cut to the screen size at the element's negated
// position and encoded again as PNG; UnsupportedContentError when that is impossible.
QByteArray getImageData(const Twx2Image& picture, const ImageElement& element, bool isCrop = false,
                        std::optional<Num> screenWidth = std::nullopt, std::optional<Num> screenHeight = std::nullopt);

} // namespace Twx2Utils

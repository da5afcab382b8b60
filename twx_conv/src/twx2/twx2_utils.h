#pragma once

#include "twx2/svg_elements.h"
#include "twx2/twx2_container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Twx2Utils {

// Why the picture cannot be used: it does not decode as the type its mime type names. Nothing
// when it decodes. The picture's pixels are added to `pixels`; throws Twx2Exception when they
// pass Twx2Limits::kMaxPicturePixels.
std::optional<std::string> pictureFault(const Twx2Image& picture, std::uint64_t& pixels);

// "data:<mime>;base64,<bytes>" of the picture that the element shows.
// With crop, the picture is decoded (PNG only), cut to the screen size at the element's negated
// position and encoded again as PNG; UnsupportedContentError when that is impossible.
std::string getImageBase64String(const Twx2Image& picture, const ImageElement& element, bool isCrop = false,
                                 std::optional<Num> screenWidth = std::nullopt,
                                 std::optional<Num> screenHeight = std::nullopt);

} // namespace Twx2Utils

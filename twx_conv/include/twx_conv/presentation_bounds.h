#pragma once

#include <cstdint>

// What one presentation takes, as policy: the application fills a presentation to it, the
// converter refuses past it, and the bench measures with it.
namespace PresentationBounds {

// The whiteboard files of one presentation.
inline constexpr int kFilesPerPresentation = 20;
// One whiteboard file's bytes; a larger file is left out before any of it is read.
inline constexpr std::uint32_t kMaxFileBytes = 64U * 1024 * 1024;

} // namespace PresentationBounds

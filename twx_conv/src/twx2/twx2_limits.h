#pragma once

#include <cstddef>
#include <cstdint>

// Bounds of one whiteboard file, far beyond what a real whiteboard holds. A file past any of
// them is rejected before the work grows with it, so a hostile file costs bounded memory and time.
namespace Twx2Limits {

inline constexpr std::uint64_t kMaxEntries = 2'000;
inline constexpr std::uint64_t kMaxDecodedBytes = 128ULL * 1024 * 1024; // all entries uncompressed
inline constexpr std::uint64_t kMaxPageBytes = 16ULL * 1024 * 1024;     // one SVG page
inline constexpr std::size_t kMaxPages = 500;
inline constexpr std::size_t kMaxPictures = 500;
inline constexpr std::size_t kMaxElementsPerPage = 10'000;
inline constexpr std::size_t kMaxElements = 20'000;  // all pages of the file
inline constexpr std::size_t kMaxPoints = 500'000; // all polylines and polygons of the file
// Pixels of all pictures of the file taken together, as decoded to check them (one at a time),
// and the memory that decoding one picture may take.
inline constexpr std::uint64_t kMaxPicturePixels = 128ULL * 1024 * 1024;
inline constexpr int kMaxPictureAllocationMiB = 64;
// Bytes of the pictures that the image elements of all pages show, counted once per element:
// every element carries its picture into the presentation.
inline constexpr std::uint64_t kMaxShownPictureBytes = 64ULL * 1024 * 1024;

} // namespace Twx2Limits

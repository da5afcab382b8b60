#pragma once

#include <cstddef>
#include <cstdint>

// Bounds far beyond what a real whiteboard holds. One file past the archive and page bounds,
// or one presentation whose files together pass the others (Twx2Budget), is refused before the
// work grows with it, so hostile files cost bounded memory and time.
namespace Twx2Limits {

// One file.
inline constexpr std::uint64_t kMaxEntries = 6'000;
inline constexpr std::uint64_t kMaxPageBytes = 16ULL * 1024 * 1024; // one SVG page
inline constexpr std::size_t kMaxElementsPerPage = 10'000;
// The XML of one page, counted before it is parsed (a parsed node or attribute takes tens of
// bytes, however few bytes it is written in): a real page holds an element for each drawing
// with about 15 attributes each. Far beyond, a page of millions of empty attributes or nested
// groups costs a pass over its bytes and a refusal.
inline constexpr std::size_t kMaxXmlNodesPerPage = 10 * kMaxElementsPerPage;
inline constexpr std::size_t kMaxXmlAttributesPerPage = 64 * kMaxElementsPerPage;
inline constexpr int kMaxPictureAllocationMiB = 64; // decoding one picture
// Pictures decoded at once to check them (PictureChecks), and to cut them (PictureCuts): each
// may take the allocation above.
inline constexpr std::size_t kMaxDecodeThreads = 4;
// Background cut-outs encoded at once (PictureCuts): each holds its pixels and its PNG.
inline constexpr std::size_t kMaxEncodeThreads = 4;
// Decoded pictures kept to cut the backgrounds of later files from (PictureCuts): two of the
// largest. Past it the least recently used goes, and is decoded and charged again if needed.
inline constexpr std::uint64_t kMaxHeldDecodedBytes = 2ULL * kMaxPictureAllocationMiB * 1024 * 1024;

// All files of one presentation together.
inline constexpr std::uint64_t kMaxDecodedBytes = 256ULL * 1024 * 1024; // all entries uncompressed
// Pages and elements bound the time: the script engine writes every slide and object, about
// 0.1 ms an object and 0.6 ms a slide at rest. A heavy real meeting (20 files of five pages of
// 400 strokes, each page on its background) holds 100 pages and 40,100 elements and converts in
// 4.3 s at best; both bounds reached at once take 4.9 s at best.
inline constexpr std::size_t kMaxPages = 1'000;
inline constexpr std::size_t kMaxPictures = 2'000;
inline constexpr std::size_t kMaxElements = 41'000;
inline constexpr std::size_t kMaxPoints = 500'000; // all polylines and polygons
// What the script engine holds of the slides until it writes them, measured in a Release build
// as the growth of the peak memory over 10,000 to 40,000 triangles (10 KiB each; rectangles take
// 7.7 KiB) and over 25,000 to 200,000 points of strokes (160 bytes each).
inline constexpr std::uint64_t kEngineBytesPerElement = 10 * 1024;
inline constexpr std::uint64_t kEngineBytesPerPoint = 160;
// The memory that the script engine and the pictures share (DecodeSlots): the engine's share
// at the bounds of elements and points, the pictures kept for cut-outs and one decode of the
// largest picture fit in it, so that pictures and element-heavy files together hold no more;
// what the engine leaves lets more pictures decode at once.
inline constexpr std::uint64_t kMaxWorkingBytes = 672ULL * 1024 * 1024;
static_assert(kMaxElements * kEngineBytesPerElement + kMaxPoints * kEngineBytesPerPoint + kMaxHeldDecodedBytes +
                  kMaxPictureAllocationMiB * 1024ULL * 1024 <=
              kMaxWorkingBytes);
// Bytes of all pictures as decoded to check them (each picture counted once, by its depth):
// 512 Mi pixels of four bytes.
inline constexpr std::uint64_t kMaxPictureBytes = 2048ULL * 1024 * 1024;
// Pixels of the background cut-outs, each counted once: each is encoded as PNG, which costs
// far more per pixel than decoding (32 cut-outs of a 1920 x 1080 screen).
inline constexpr std::uint64_t kMaxCutPixels = 64ULL * 1024 * 1024;
// Bytes of the pictures that image elements show and of the background cut-outs, each counted
// once: the presentation holds each of them once, however many elements show it.
inline constexpr std::uint64_t kMaxShownPictureBytes = 128ULL * 1024 * 1024;
// Background images of one page: each stands in for those before it that do not decode, and
// telling that one does not may take decoding all of it, one after the other. A real page has
// one, and one more beside a picture that may not decode; those past the bound are left out.
inline constexpr std::size_t kMaxBackgroundsPerPage = 4;
// An element whose numbers cannot give a finite box (NaN, infinities, a matrix without scale) is
// left out like any other element that cannot be converted. Magnitudes are bounded so that the
// products and sums of the slide geometry stay finite as well.
inline constexpr double kMaxMagnitude = 1e100;
// What a left-out element keeps of its XML text (listed and logged).
inline constexpr std::size_t kMaxSkippedXmlBytes = 256;
// What an element keeps of its id, and a background-information page of its text: only their
// start is ever read, and a page of long ids would otherwise be held several times over.
inline constexpr std::size_t kMaxKeptTextBytes = 256;
// What an image keeps of its href when the names of the pictures are not known: a ZIP entry's
// name is at most this long.
inline constexpr std::size_t kMaxKeptHrefBytes = 65'535;

} // namespace Twx2Limits

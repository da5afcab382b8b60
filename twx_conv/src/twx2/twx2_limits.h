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
// A file is answered once its picture checks have ended, so that the worker's parent blames
// what they take on it, unless they take less than this together (a screen's background: 8 MiB,
// or 60 KiB read a row at a time): such checks go on while the next file is read, within the
// worker's margin (kWorkerMarginBytes), as waiting for them would cost the bench's 20 files
// about 1.6 times their time.
inline constexpr std::uint64_t kMaxCheckedPastAnswerBytes = 16ULL * 1024 * 1024;
// Large pages of one file parsed at once (PagesAhead), no more than the cores: each holds its
// text, up to the bound of a page's bytes, and its parsed document. Four of the largest take the
// worker about 150 MiB beside what it holds, and read a file of 15 such pages in about a second.
inline constexpr std::size_t kPagesParsedAtOnce = 4;
// Background cut-outs encoded at once (PictureCuts): each holds its pixels and its PNG.
inline constexpr std::size_t kMaxEncodeThreads = 4;
// Decoded pictures kept to cut the backgrounds of later files from (PictureCuts): two of the
// largest. Past it the least recently used goes, and is decoded and charged again if needed.
inline constexpr std::uint64_t kMaxHeldDecodedBytes = 2ULL * kMaxPictureAllocationMiB * 1024 * 1024;
// What one file may make the worker decode, in units of work (PictureReader::decodeWork,
// checkWork, encodeWork): each picture step it makes is charged before it runs, and a file past
// its bound is refused before any runs. A unit is a nanosecond of CPU on one busy core (Release)
// of the step on the dearest pixels of its kind: a few KB can claim gigabytes of pixels, or
// pixels as dear as noise, so what the pixels hold never lowers a charge. A file may take
// 0.5 s, and 0.96 ms for each KB of its bytes: with what a file costs beside its pictures
// (reading, its slides, its share of a worker and of the writing, about 0.35 CPU-s at most), a
// hostile file of 100 KB costs at most a second of one busy core, any file at most a second and
// 1.5 for each MB, and what any file costs stays linear in its bytes. A small real file fits
// the base: four pages on screen backgrounds of their own (1920 x 1080, checked a row at a time:
// 100 M each) and a photo of 2 Mpx (96 M); a real meeting's files carry far more bytes than their
// pictures need.
inline constexpr std::uint64_t kMinFileDecodeWork = 500'000'000;
inline constexpr std::uint64_t kFileDecodeWorkPerByte = 960;
constexpr std::uint64_t fileDecodeWork(std::uint64_t fileBytes)
{
    return kMinFileDecodeWork + fileBytes * kFileDecodeWorkPerByte;
}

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
// Resident memory at which the parent ends a converter's worker (WorkerLimits, Release build).
inline constexpr std::uint64_t kWorkerResidentBytes = 384ULL * 1024 * 1024;
// What a worker holds before any file, read off its peak over files of 10,000 to 40,000
// elements at no element (95 to 108 MiB for pages of 400, 69 MiB for pages of 10,000): its
// library (33 MiB once up) and the script engine's heap as the first file grows it.
inline constexpr std::uint64_t kWorkerHeldBeforeFiles = 100ULL * 1024 * 1024;
// The peaks of one presentation converted again swing by about 10 MiB, and the parent bounds the
// worker's peak, however short, not what it holds as it looks.
inline constexpr std::uint64_t kWorkerMarginBytes = 24ULL * 1024 * 1024;
// What the script engine holds of the slides until it writes them, measured in a Release build
// as the growth of the worker's peak over files of 10,000 elements on pages of 400: a filled
// triangle takes 5 KiB, a rectangle or a stroke 3 to 3.9 KiB, a point of a polyline or polygon
// 78 bytes. A page crowded past 1,000 elements holds about 4.5 KiB more for each further one
// (pages of 10,000 triangles hold 9.5 KiB each, of rectangles 6.5 KiB, of strokes 7.8 KiB).
inline constexpr std::uint64_t kEngineBytesPerElement = 3584;
inline constexpr std::uint64_t kEngineBytesPerPolygon = 5 * 1024;
inline constexpr std::size_t kElementsOnUncrowdedPage = 1'000;
inline constexpr std::uint64_t kEngineBytesPerCrowdingElement = 4608;
inline constexpr std::uint64_t kEngineBytesPerPoint = 80;
// The memory that the script engine and the pictures share (DecodeSlots): what the worker may
// hold beyond what it holds before any file. A file whose slides would take the engine's share
// past what leaves one decode of the largest picture is refused while it is read (Twx2Budget);
// the decoded pictures kept for cut-outs get what the engine leaves beside that decode, so that
// the worker keeps within its bound.
inline constexpr std::uint64_t kMaxWorkingBytes = kWorkerResidentBytes - kWorkerHeldBeforeFiles - kWorkerMarginBytes;
inline constexpr std::uint64_t kMaxEngineBytes = kMaxWorkingBytes - kMaxPictureAllocationMiB * 1024ULL * 1024;
// What the engine is charged for one page of `elements` that become slides', `polygons` of them.
constexpr std::uint64_t pageEngineBytes(std::size_t elements, std::size_t polygons, std::size_t points)
{
    const std::size_t crowding = elements > kElementsOnUncrowdedPage ? elements - kElementsOnUncrowdedPage : 0;
    return (elements - polygons) * kEngineBytesPerElement + polygons * kEngineBytesPerPolygon +
           crowding * kEngineBytesPerCrowdingElement + points * kEngineBytesPerPoint;
}
// Writing the slides of one heavy file takes more than its pages hold: its parts reach the slide
// writers at once, and each writer's heap holds several of them. Measured in a Release build as
// the growth of the worker's peak over files of 1,000 to 40,000 rectangles or strokes (the same
// elements in files of 1,000 to 5,000 cost nothing more): 4.1 to 4.5 KiB for each element of a
// file past about 6,500 on two cores and 7,700 on eight; this memory is held until the
// presentation is written, so each file is charged its own.
inline constexpr std::size_t kFileElementsWrittenLightly = 6'000;
inline constexpr std::uint64_t kEngineBytesPerHeavyFileElement = 4608;
// What the engine is charged beyond its pages for a file of `elements` that become slides', each
// page counting up to kElementsOnUncrowdedPage of them: those of a crowded page past it are
// charged for their crowding, measured on files of that one page.
constexpr std::uint64_t heavyFileEngineBytes(std::size_t elements)
{
    return elements > kFileElementsWrittenLightly
               ? (elements - kFileElementsWrittenLightly) * kEngineBytesPerHeavyFileElement
               : 0;
}
// A heavy real meeting (20 files of five pages of 400 strokes of 12 points on a background)
// fits whole, and one page at the bound of elements, of polygons at the bound of points, fits
// alone; three files of a page of 10,000 triangles do not, as the worker holds 378 MiB with
// them, nor four of 25 pages of 400 triangles (311 MiB), nor one file of 40 pages of 999
// rectangles and a line of 11,000 points (371 to 373 MiB as it was written).
static_assert(100 * pageEngineBytes(401, 0, 400 * 12) + 20 * heavyFileEngineBytes(5 * 401) <= kMaxEngineBytes);
static_assert(pageEngineBytes(kMaxElementsPerPage, kMaxElementsPerPage, kMaxPoints) +
                  heavyFileEngineBytes(kMaxElementsPerPage) <=
              kMaxEngineBytes);
static_assert(40 * pageEngineBytes(1'000, 0, 11'000) + heavyFileEngineBytes(40'000) > kMaxEngineBytes);
static_assert(3 * pageEngineBytes(10'000, 10'000, 30'000) > kMaxEngineBytes);
static_assert(4 * 25 * pageEngineBytes(400, 400, 1'200) > kMaxEngineBytes);
// Bytes of all pictures as decoded to check them (each picture counted once, by its depth):
// 512 Mi pixels of four bytes.
inline constexpr std::uint64_t kMaxPictureBytes = 2048ULL * 1024 * 1024;
// Pixels of the background cut-outs, each counted once: each is encoded as PNG, which costs
// far more per pixel than decoding (32 cut-outs of a 1920 x 1080 screen).
inline constexpr std::uint64_t kMaxCutPixels = 64ULL * 1024 * 1024;
// Bytes of the pictures that image elements show and of the background cut-outs, each counted
// once: the presentation holds each of them once, however many elements show it.
inline constexpr std::uint64_t kMaxShownPictureBytes = 128ULL * 1024 * 1024;

// What writing a presentation holds, whatever the mix of the kinds charged above: its slides in
// the script engines, its shown pictures (cut-outs' included) as read, as the scripts' strings
// and in the archive being written, and what its cut-outs leave. Each kind keeps its own bound;
// their sum, each charged unit weighed by what it was measured to cost the worker's peak at
// writing (Release, two cores, beside what it holds before files), is bounded as the slides
// alone are, so that one decode still fits beside it (Twx2Budget::heldAtWritingBytes).
// The slides' charges were measured as the peak at writing already: 1.0 to 1.1 a byte.
inline constexpr std::uint64_t kHeldPercentOfSlideBytes = 100;
// A shown picture took 1.6 to 1.7 a byte at its bound (flat pictures stored, or 1,990 sharing a
// prefix), 2.5 a byte at the margin there; at 2.0 the pictures alone stop at 98 MiB, where they
// took the worker to about 250 MiB.
inline constexpr std::uint64_t kHeldPercentOfShownPictureBytes = 200;
// A cut-out's pixels are gone once it is encoded, and its PNG is charged as a shown picture;
// the pictures kept to cut from take what the sum leaves (DecodeSlots). 64 Mi pixels cut beside
// the slides' bound took 5 MiB more.
inline constexpr std::uint64_t kHeldPercentOfCutPixels = 10;
inline constexpr std::uint64_t kMaxHeldAtWritingBytes = kMaxEngineBytes;
constexpr std::uint64_t heldAtWriting(std::uint64_t units, std::uint64_t percent)
{
    return (units * percent + 99) / 100;
}
constexpr std::uint64_t heldAtWritingOfSlides(std::uint64_t bytes)
{
    return heldAtWriting(bytes, kHeldPercentOfSlideBytes);
}
constexpr std::uint64_t heldAtWritingOfShownPicture(std::uint64_t bytes)
{
    return heldAtWriting(bytes, kHeldPercentOfShownPictureBytes);
}
constexpr std::uint64_t heldAtWritingOfCutPixels(std::uint64_t pixels)
{
    return heldAtWriting(pixels, kHeldPercentOfCutPixels);
}
// The slides alone still reach their bound, and the cut-outs theirs beside most of it.
static_assert(heldAtWritingOfSlides(kMaxEngineBytes) <= kMaxHeldAtWritingBytes);
static_assert(heldAtWritingOfSlides(kMaxEngineBytes / 100 * 95) + heldAtWritingOfCutPixels(kMaxCutPixels) <=
              kMaxHeldAtWritingBytes);
// A heavy real meeting (above) on screens captured as backgrounds of 64 KB fits whole.
static_assert(heldAtWritingOfSlides(100 * pageEngineBytes(401, 0, 400 * 12) + 20 * heavyFileEngineBytes(5 * 401)) +
                  heldAtWritingOfShownPicture(100 * 64 * 1024) <=
              kMaxHeldAtWritingBytes);
// Neither a file of slides near their bound beside 15 shown pictures of 8.3 MB, nor twenty of
// 1,912 filled triangles and a shown picture of 6.7 MB each, fits: each kind alone does.
static_assert(heldAtWritingOfSlides(kMaxEngineBytes / 100 * 98) + heldAtWritingOfShownPicture(15 * 8'300'000) >
              kMaxHeldAtWritingBytes);
static_assert(20 * (heldAtWritingOfSlides(pageEngineBytes(998, 998, 998 * 3) + pageEngineBytes(914, 914, 914 * 3)) +
                    heldAtWritingOfShownPicture(6'700'000)) >
              kMaxHeldAtWritingBytes);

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

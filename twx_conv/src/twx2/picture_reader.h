#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>

struct Twx2Image;

// Reads the pictures of whiteboard files, which are PNG, within bounds of our own: the size comes
// from the picture's header chunk alone, and the decoder is handed only the chunks that decoding
// needs, so that metadata it would otherwise inflate and keep (text, colour profiles, unknown
// chunks) costs nothing but the walk over it. Safe to use from several threads at once.
namespace PictureReader {

// What the picture's header says: its size and depth, or why it cannot be used (no PNG header).
struct PictureHeader {
    QSize size;
    int bitDepth = 0;
    std::optional<std::string> fault;

    std::uint64_t pixels() const
    {
        return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
    }
    // The bytes its pixels take at most once decoded: channels of 16 bits decode to 8 bytes a
    // pixel, all others to 4 at most.
    std::uint64_t decodedBytes() const { return pixels() * (bitDepth == 16 ? 8 : 4); }
};
PictureHeader readHeader(const Twx2Image& picture);

// The picture's pixels, decoded within the allocation limit, or why it does not decode. With
// `rows` (0: all), only the first rows are decoded, unless the picture is interlaced: its rows
// come in passes over the whole picture. The image then holds those rows alone, and a fault
// found in them is the picture's; one in the rows after them is not looked for.
struct DecodedPicture {
    QImage image;
    std::optional<std::string> fault;
};
DecodedPicture decode(const Twx2Image& picture, int rows = 0);

// Why the picture does not decode, or nothing: the verdict `decode` gives, found by reading its
// rows one at a time into a picture of one pixel rather than into one of its size, whose pages
// would be touched and given back for nothing.
std::optional<std::string> check(const Twx2Image& picture);

// What reaches the decoder: the PNG's header, palette, transparency, colour space
// (gAMA, cHRM, sRGB), pixel data and end chunks, in their order; every other chunk is dropped
// unread, and what follows the end chunk too. A structure that is no PNG (no signature, a chunk
// that passes the end, an unknown critical chunk, no end chunk) gives why instead.
struct DecoderInput {
    QByteArray bytes;
    std::optional<std::string> fault;
};
DecoderInput decoderInput(const QByteArray& png);

} // namespace PictureReader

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

// What the picture's header says: its size, depth, colour type and whether it is interlaced, or
// why it cannot be used (no PNG header).
struct PictureHeader {
    QSize size;
    int bitDepth = 0;
    std::optional<std::string> fault;
    int colourType = 0;
    bool interlaced = false;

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

// Why the picture does not decode, or nothing: the verdict `decode` gives. Pictures of 8-bit
// colour, not interlaced, are read a row at a time into a picture of one pixel rather than into
// one of their size, whose pages would be touched and given back for nothing; the decoder scales
// every other kind (grey, palette, 16-bit, interlaced) only after decoding it whole, at 2 to 6
// times the bytes of the picture, so those are decoded as `decode` does.
std::optional<std::string> check(const Twx2Image& picture);

// What each step takes at most, measured as the growth of peak resident memory in a Release
// build; the decode slots charge these.
// `decode` of the first `rows` (0: all; an interlaced picture decodes whole): the picture's lines
// in the format the decoder gives (16-bit: 8 bytes a pixel; grey and palette: 1 bit at depth 1,
// a byte otherwise; others 4 bytes), a pointer for each row, and two rows of the decoder's, as
// wide as the wider of a PNG row and a decoded one. Nothing for a picture past the allocation
// limit or 1,000,000 pixels a side: the decoder refuses it before it allocates.
std::uint64_t decodeBytes(const PictureHeader& header, int rows = 0);
// `check`: 32 bytes for each pixel of a row where it reads a row at a time (31 measured at
// 250,000 to 1,000,000 wide), what `decode` takes otherwise.
std::uint64_t checkBytes(const PictureHeader& header);

// The CPU time each step takes on the dearest pixels of the picture's kind, in units of work
// (Twx2Limits: a unit is a nanosecond of such a step on one busy core, Release); a file's steps
// are charged these before they run (Twx2Budget). What the pixels hold does not lower the charge:
// the header does not tell, and a picture of a few KB (each row the same random bytes behind the
// Paeth filter) decodes to pixels as dear as noise. Each row costs besides its pixels, so a
// picture a pixel wide is dear however few its pixels.
// `decode` of the first `rows` (0: all; an interlaced picture decodes whole): 16 for each byte of
// its lines as decoded (decodeBytes), and 80 a row, 160 when interlaced; nothing where the
// decoder refuses it before it allocates (decodeBytes).
std::uint64_t decodeWork(const PictureHeader& header, int rows = 0);
// `check`: where it reads a row at a time, 48 for each pixel, 224 a row and 250 for each pixel of
// its width (the scaler's set-up); what `decode` takes otherwise.
std::uint64_t checkWork(const PictureHeader& header);
// Encoding a cut-out of `cut` pixels of a decoded picture as PNG (Twx2Utils::encodeCut), by what
// the picture decodes to: 452 a pixel of 16-bit channels, 245 of 8-bit colour with alpha (or
// grey with alpha), 154 without, 33 of a byte (grey, palette), 8 of a bit; and 128 a row.
std::uint64_t encodeWork(const PictureHeader& header, QSize cut);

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

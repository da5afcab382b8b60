#include "twx2/picture_reader.h"

#include "twx2/twx2_container.h"
#include "twx2/twx2_limits.h"

#include <QBuffer>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr qsizetype kChunkFrame = 12; // length, type and checksum
constexpr qsizetype kHeaderLength = 13;
constexpr std::uint32_t kMaxChunkLength = 0x7fffffff;
// What decoding reads; of the colour space only the chunks of a few bytes, not the profiles.
constexpr std::array<std::string_view, 8> kDecoded = {"IHDR", "PLTE", "tRNS", "gAMA", "cHRM", "sRGB", "IDAT", "IEND"};

std::uint32_t bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

bool validDepth(int colourType, int bitDepth)
{
    switch (colourType) {
    case 0: // grey
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3: // palette
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        return bitDepth == 8 || bitDepth == 16;
    default: return false;
    }
}

// The decoder refuses a header whose width or height passes this.
constexpr std::uint64_t kMaxDecodedSide = 1'000'000;

// Whether the decoder reads the picture a row at a time when it scales it as it reads.
bool rowByRow(const PictureReader::PictureHeader& header)
{
    return header.bitDepth == 8 && header.colourType != 0 && header.colourType != 3 && !header.interlaced;
}

PictureReader::PictureHeader noPicture(const std::string& why)
{
    return {{}, 0, "not a png picture: " + why};
}

// Says in the header that the picture holds only its first rows: the decoder stops after them,
// and inflates none of the rest.
void fewerRows(QByteArray& png, int rows)
{
    char* chunk = png.data() + kSignature.size();
    char* height = chunk + 8 + 4;
    for (int i = 0; i < 4; ++i)
        height[i] = static_cast<char>((static_cast<std::uint32_t>(rows) >> (24 - 8 * i)) & 0xff);
    const auto checksum = crc32(0, reinterpret_cast<const Bytef*>(chunk + 4), 4 + kHeaderLength);
    char* stored = chunk + 8 + kHeaderLength;
    for (int i = 0; i < 4; ++i)
        stored[i] = static_cast<char>((checksum >> (24 - 8 * i)) & 0xff);
}

} // namespace

namespace PictureReader {

PictureHeader readHeader(const Twx2Image& picture)
{
    if (picture.mimeType != "image/png")
        return {{}, 0, "not a picture of a type that is read: " + picture.mimeType};
    const QByteArray& png = picture.data;
    constexpr qsizetype kEnd = kSignature.size() + kChunkFrame + kHeaderLength;
    if (png.size() < kEnd || std::string_view(png.constData(), kSignature.size()) != kSignature)
        return noPicture("no PNG signature and header");
    const char* chunk = png.constData() + kSignature.size();
    if (bigEndian(chunk) != kHeaderLength || std::string_view(chunk + 4, 4) != "IHDR")
        return noPicture("the first chunk is no header");
    const char* data = chunk + 8;
    const auto checksum = crc32(0, reinterpret_cast<const Bytef*>(chunk + 4), 4 + kHeaderLength);
    if (checksum != bigEndian(data + kHeaderLength))
        return noPicture("the header's checksum does not match");
    const std::uint32_t width = bigEndian(data);
    const std::uint32_t height = bigEndian(data + 4);
    const int bitDepth = static_cast<unsigned char>(data[8]);
    const int colourType = static_cast<unsigned char>(data[9]);
    const int interlace = static_cast<unsigned char>(data[12]);
    if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength)
        return noPicture("the size " + std::to_string(width) + " x " + std::to_string(height) + " is not valid");
    if (!validDepth(colourType, bitDepth) || data[10] != 0 || data[11] != 0 || interlace > 1)
        return noPicture("the header's depth, colour type or methods are not valid");
    return {QSize(static_cast<int>(width), static_cast<int>(height)), bitDepth, std::nullopt, colourType,
            interlace == 1};
}

namespace {

// What a decode of the first `rows` (0: all) of the picture makes: its rows and the bytes of each
// as decoded; no rows where the decoder refuses it before it allocates.
struct Decoded {
    std::uint64_t rows = 0;
    std::uint64_t line = 0;
    std::uint64_t rowBits = 0; // of the wider of a PNG row and a decoded one
};

// The bits of a pixel as decoded, at most: 16-bit grey decodes to 2 bytes a pixel, or to 8 with a
// transparent colour, which the header does not tell.
std::uint64_t decodedBitsOf(const PictureReader::PictureHeader& header)
{
    const bool indexed = header.colourType == 0 || header.colourType == 3;
    return header.bitDepth == 16 ? 64 : indexed ? (header.bitDepth == 1 ? 1 : 8) : 32;
}

Decoded decodedOf(const PictureReader::PictureHeader& header, int rows)
{
    if (header.fault)
        return {};
    const auto width = static_cast<std::uint64_t>(header.size.width());
    const std::uint64_t bits = decodedBitsOf(header);
    const std::uint64_t leastBits = header.bitDepth == 16 && header.colourType == 0 ? 16 : bits;
    const auto lineOf = [&](std::uint64_t pixelBits) { return (width * pixelBits + 31) / 32 * 4; };
    const std::uint64_t decoded = rows > 0 && rows < header.size.height() && !header.interlaced
                                      ? static_cast<std::uint64_t>(rows)
                                      : static_cast<std::uint64_t>(header.size.height());
    // Refused before anything is allocated: past the allocation limit, or a side past what the
    // decoder reads (kMaxDecodedSide).
    if (decoded * lineOf(leastBits) > static_cast<std::uint64_t>(Twx2Limits::kMaxPictureAllocationMiB) * 1024 * 1024 ||
        width > kMaxDecodedSide || decoded > kMaxDecodedSide)
        return {};
    static constexpr std::uint64_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    return {decoded, lineOf(bits),
            width * std::max(kChannels[header.colourType] * static_cast<std::uint64_t>(header.bitDepth), bits)};
}

// Units of work (nanoseconds on the dearest pixels, the most of three runs of the bench's
// PictureStep on one busy core at load 9 to 18, rounded up): a decode's byte of its lines and
// row; a check's pixel read a row at a time, row and pixel of the scaler's width; an encode's row.
constexpr std::uint64_t kDecodedByteWork = 16;
constexpr std::uint64_t kDecodedRowWork = 80;
constexpr std::uint64_t kInterlacedRowWork = 160;
constexpr std::uint64_t kScaledPixelWork = 48;
constexpr std::uint64_t kScaledRowWork = 224;
constexpr std::uint64_t kScaledColumnWork = 250;
constexpr std::uint64_t kEncodedRowWork = 128;

// An encode's pixel, by what the picture decodes to: 16-bit channels, 8-bit colour with alpha (or
// grey with alpha) and without, a byte of grey or palette, a bit.
std::uint64_t encodedPixelWork(const PictureReader::PictureHeader& header)
{
    switch (decodedBitsOf(header)) {
    case 64: return 452;
    case 32: return header.colourType == 2 ? 154 : 245;
    case 8: return 33;
    default: return 8;
    }
}

} // namespace

std::uint64_t decodeBytes(const PictureHeader& header, int rows)
{
    const Decoded decoded = decodedOf(header, rows);
    if (!decoded.rows)
        return 0;
    // The decoder's two rows hold a row as read and as turned into its pixels, whichever is wider.
    return decoded.rows * (decoded.line + sizeof(void*)) + 2 * (1 + (decoded.rowBits + 7) / 8);
}

std::uint64_t decodeWork(const PictureHeader& header, int rows)
{
    const Decoded decoded = decodedOf(header, rows);
    return decoded.rows *
           (kDecodedByteWork * decoded.line + (header.interlaced ? kInterlacedRowWork : kDecodedRowWork));
}

std::uint64_t checkWork(const PictureHeader& header)
{
    if (!rowByRow(header) || !decodedOf(header, 0).rows)
        return decodeWork(header);
    const auto width = static_cast<std::uint64_t>(header.size.width());
    return static_cast<std::uint64_t>(header.size.height()) * (kScaledPixelWork * width + kScaledRowWork) +
           kScaledColumnWork * width;
}

std::uint64_t encodeWork(const PictureHeader& header, QSize cut)
{
    if (header.fault || cut.isEmpty())
        return 0;
    const auto width = static_cast<std::uint64_t>(cut.width());
    const auto height = static_cast<std::uint64_t>(cut.height());
    return height * (width * encodedPixelWork(header) + kEncodedRowWork);
}

std::uint64_t checkBytes(const PictureHeader& header)
{
    if (header.fault)
        return 0;
    const std::uint64_t decoded = decodeBytes(header);
    // Refused before it is read, as `decode` refuses it.
    if (rowByRow(header))
        return decoded ? 32 * static_cast<std::uint64_t>(header.size.width()) : 0;
    return decoded;
}

DecoderInput decoderInput(const QByteArray& png)
{
    if (png.size() < static_cast<qsizetype>(kSignature.size()) ||
        std::string_view(png.constData(), kSignature.size()) != kSignature)
        return {{}, "not a png picture: no PNG signature"};
    // Walked first, so that a PNG that holds only what decoding needs is handed on as it is.
    struct Span {
        qsizetype from;
        qsizetype size;
    };
    std::vector<Span> kept;
    bool dropped = false;
    qsizetype at = kSignature.size();
    for (;;) {
        if (png.size() - at < kChunkFrame)
            return {{}, "not a png picture: it ends before its end chunk"};
        const std::uint32_t length = bigEndian(png.constData() + at);
        if (length > kMaxChunkLength || png.size() - at - kChunkFrame < static_cast<qsizetype>(length))
            return {{}, "not a png picture: a chunk passes the end of the file"};
        const std::string_view type(png.constData() + at + 4, 4);
        const qsizetype size = kChunkFrame + static_cast<qsizetype>(length);
        if (std::find(kDecoded.begin(), kDecoded.end(), type) != kDecoded.end()) {
            if (!kept.empty() && kept.back().from + kept.back().size == at)
                kept.back().size += size;
            else
                kept.push_back({at, size});
        } else if (type[0] & 0x20) {
            dropped = true; // ancillary: bit 5 of the first letter
        } else {
            return {{}, "not a png picture: an unknown critical chunk " + std::string(type)};
        }
        at += size;
        if (type == "IEND")
            break;
    }
    if (!dropped && kept.size() == 1 && at == png.size())
        return {png, std::nullopt};
    QByteArray bytes;
    qsizetype total = kSignature.size();
    for (const Span& span : kept)
        total += span.size;
    bytes.reserve(total);
    bytes.append(png.constData(), kSignature.size());
    for (const Span& span : kept)
        bytes.append(png.constData() + span.from, span.size);
    return {bytes, std::nullopt};
}

namespace {

// The picture as the decoder takes it, with `rows` (0: all) of it; a reader set up on it.
struct Decoding {
    DecoderInput input;
    QBuffer buffer;
    QImageReader reader;
};

std::optional<std::string> startDecoding(const Twx2Image& picture, int rows, Decoding& decoding)
{
    const PictureHeader header = readHeader(picture);
    if (header.fault)
        return header.fault;
    decoding.input = decoderInput(picture.data);
    if (decoding.input.fault)
        return decoding.input.fault;
    constexpr qsizetype kInterlace = kSignature.size() + 8 + 12;
    if (rows > 0 && rows < header.size.height() && decoding.input.bytes.at(kInterlace) == 0)
        fewerRows(decoding.input.bytes, rows);
    decoding.buffer.setBuffer(&decoding.input.bytes);
    decoding.buffer.open(QIODevice::ReadOnly);
    decoding.reader.setDevice(&decoding.buffer);
    decoding.reader.setFormat("png");
    decoding.reader.setDecideFormatFromContent(false);
    decoding.reader.setAllocationLimit(Twx2Limits::kMaxPictureAllocationMiB);
    return std::nullopt;
}

std::string failedRead(const QImageReader& reader)
{
    return "the png picture does not decode: " + reader.errorString().toStdString();
}

} // namespace

DecodedPicture decode(const Twx2Image& picture, int rows)
{
    Decoding decoding;
    if (auto fault = startDecoding(picture, rows, decoding))
        return {{}, std::move(fault)};
    QImage image = decoding.reader.read();
    if (image.isNull())
        return {{}, failedRead(decoding.reader)};
    return {std::move(image), std::nullopt};
}

std::optional<std::string> check(const Twx2Image& picture)
{
    Decoding decoding;
    if (auto fault = startDecoding(picture, 0, decoding))
        return fault;
    // The size the picture would take decoded whole is held to the allocation limit, as `decode`
    // holds it: a picture of one pixel asks for no more.
    const QSize size = decoding.reader.size();
    const QImage::Format format = decoding.reader.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid) {
        const std::uint64_t line =
            (static_cast<std::uint64_t>(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
        if (line * static_cast<std::uint64_t>(size.height()) >
            static_cast<std::uint64_t>(Twx2Limits::kMaxPictureAllocationMiB) * 1024 * 1024)
            return "the png picture does not decode: it would take more than " +
                   std::to_string(Twx2Limits::kMaxPictureAllocationMiB) + " MiB";
    }
    if (rowByRow(readHeader(picture)))
        decoding.reader.setScaledSize(QSize(1, 1));
    if (decoding.reader.read().isNull())
        return failedRead(decoding.reader);
    return std::nullopt;
}

} // namespace PictureReader

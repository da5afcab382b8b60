#pragma once

// Builders of small whiteboard files for tests: ZIP archives, SVG pages and PNG pictures.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testfiles {

using Entries = std::vector<std::pair<std::string, QByteArray>>;

// A ZIP archive with the entries in the given order; a name ending with "/" becomes a directory.
// Stored entries keep their content uncompressed, so tests can change it in place.
inline QByteArray makeZip(const Entries& entries, bool stored = false)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create test archive");
    // An entry that libzip refuses (a name given twice among them) fails the test's set-up
    // instead of leaving a file without it.
    const auto refuse = [&](const std::string& name) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        throw std::runtime_error("cannot add " + name + " to the test archive: " + reason);
    };
    for (const auto& [name, data] : entries) {
        if (name.ends_with('/')) {
            if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                refuse(name);
            continue;
        }
        zip_source_t* file = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t index = file ? zip_file_add(archive, name.c_str(), file, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(file);
            refuse(name);
        }
        if (stored && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
            refuse(name);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write test archive");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// A piece of text written the given number of times.
inline std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The entries of a ZIP archive by name, read with libzip (not the converter's own reader).
inline std::map<std::string, QByteArray> readZip(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        const std::string reason = zip_error_strerror(&error);
        if (source)
            zip_source_free(source);
        throw std::runtime_error("not a ZIP archive: " + reason);
    }
    std::map<std::string, QByteArray> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* file = zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0
                               ? zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)
                               : nullptr;
        QByteArray content(static_cast<qsizetype>(file ? stat.size : 0), Qt::Uninitialized);
        const bool read = file && zip_fread(file, content.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        if (file)
            zip_fclose(file);
        if (!read) {
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("unreadable ZIP entry " + std::to_string(i) + ": " + reason);
        }
        entries[stat.name] = content;
    }
    zip_discard(archive);
    return entries;
}

// The slide parts among a presentation's entries.
inline int slideCount(const std::map<std::string, QByteArray>& entries)
{
    int slides = 0;
    for (const auto& entry : entries) {
        const std::string& name = entry.first;
        const std::string prefix = "ppt/slides/slide", suffix = ".xml";
        if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix) &&
            name.find_first_not_of("0123456789", prefix.size()) == name.size() - suffix.size())
            ++slides;
    }
    return slides;
}

// An SVG page with the given children.
inline QByteArray svgPage(const std::string& children, const std::string& width = "960pt",
                          const std::string& height = "540pt")
{
    return QByteArray::fromStdString(
        R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width=")~" + width +
        R"~(" height=")~" + height + R"~(">)~" + children + "</svg>");
}

// An image element showing `href` in the given box.
inline std::string imageElement(const std::string& id, const std::string& href, int x, int y, int width, int height)
{
    return "<image id=\"" + id + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" xlink:href=\"" + href +
           "\" transform=\"matrix(1,0,0,1,0,0)\"/>";
}

// The picture as a file of the given format ("PNG", "JPG").
inline QByteArray encodedPicture(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG picture of one colour.
inline QByteArray flatPng(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return encodedPicture(image);
}

// A PNG picture whose pixel at (x, y) has red x % 256 and green y % 256, so crops can be located.
inline QByteArray pngPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x % 256, y % 256, 0);
    }
    return encodedPicture(image);
}

// A PNG chunk: its length, type, data and checksum.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                              static_cast<char>(value >> 8), static_cast<char>(value)};
        return QByteArray(bytes, 4);
    };
    const QByteArray typed = type + data;
    const auto checksum = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size())));
    return bigEndian(static_cast<quint32>(data.size())) + typed + bigEndian(checksum);
}

// A PNG's header chunk.
inline QByteArray pngHeaderChunk(quint32 width, quint32 height, int bitDepth, int colourType, bool interlaced)
{
    QByteArray data;
    for (const quint32 value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            data += static_cast<char>((value >> shift) & 0xff);
    }
    data += static_cast<char>(bitDepth);
    data += static_cast<char>(colourType);
    data += QByteArray(2, '\0');
    data += static_cast<char>(interlaced ? 1 : 0);
    return pngChunk("IHDR", data);
}

// A PNG file whose header claims the given size but whose pixels are missing: the size can be
// read, the picture cannot be decoded.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The pixel data chunk holds only the start of a compressed stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngHeaderChunk(width, height, 8, 2, false) +
           pngChunk("IDAT", QByteArray("\x78\x9c", 2)) + pngChunk("IEND", {});
}

// Bytes that do not compress: an entry of them makes a file larger by about as much.
inline QByteArray noiseBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint32_t random = 1;
    for (char& byte : bytes) {
        random = random * 1664525U + 1013904223U;
        byte = static_cast<char>(random >> 24);
    }
    return bytes;
}

// What a kindPng's pixels hold: all zero (a picture of millions of rows is a few KB); noise,
// each byte random behind the Paeth filter, the dearest to undo (incompressible); or speckle,
// random bytes of 0 to 3 behind the same filter (short matches and literals, the dearest to
// inflate for the bytes they take); or repeated, every row the same random bytes behind the
// same filter (a few KB, yet pixels as dear to undo as noise).
enum class PngContent { zeros, noise, speckle, repeated };

// A PNG of any kind (bit depth, colour type 0, 2, 3, 4 or 6, Adam7 interlaced or not). Palette
// pictures get a palette of one colour, or of 256 when their pixels are random.
inline QByteArray kindPng(quint32 width, quint32 height, int bitDepth, int colourType, bool interlaced = false,
                          PngContent content = PngContent::zeros)
{
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const quint64 bitsPerPixel = static_cast<quint64>(kChannels[colourType]) * static_cast<quint64>(bitDepth);
    // The rows of each pass (one pass when not interlaced), each behind its filter byte, deflated
    // as they come.
    struct Pass {
        quint32 x0, y0, dx, dy;
    };
    static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    z_stream stream{};
    deflateInit(&stream, content == PngContent::zeros ? 9 : 1);
    QByteArray compressed;
    std::vector<unsigned char> out(1 << 16);
    const auto feed = [&](const std::vector<unsigned char>& in, int flush) {
        stream.next_in = const_cast<unsigned char*>(in.data());
        stream.avail_in = static_cast<uInt>(in.size());
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              static_cast<qsizetype>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    std::vector<unsigned char> rows;
    std::uint32_t random = 1;
    for (const Pass& pass : interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
        if (pass.x0 >= width || pass.y0 >= height)
            continue;
        const quint64 passWidth = (width - pass.x0 + pass.dx - 1) / pass.dx;
        const quint64 rowBytes = 1 + (passWidth * bitsPerPixel + 7) / 8;
        for (quint32 y = pass.y0; y < height; y += pass.dy) {
            const std::size_t row = rows.size();
            rows.resize(row + rowBytes, 0);
            if (content != PngContent::zeros) {
                rows[row] = 4; // Paeth
                if (content == PngContent::repeated)
                    random = 1;
                for (std::size_t at = row + 1; at < rows.size(); ++at) {
                    random = random * 1664525U + 1013904223U;
                    rows[at] = static_cast<unsigned char>(content == PngContent::speckle ? random >> 30 : random >> 24);
                }
            }
            if (rows.size() >= (1 << 20)) {
                feed(rows, Z_NO_FLUSH);
                rows.clear();
            }
        }
    }
    feed(rows, Z_FINISH);
    deflateEnd(&stream);
    QByteArray png =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + pngHeaderChunk(width, height, bitDepth, colourType, interlaced);
    if (colourType == 3) {
        QByteArray palette;
        for (int colour = 0; colour < (content == PngContent::zeros ? 1 : 256); ++colour)
            palette += QByteArray(1, static_cast<char>(0x20 + colour)) + QByteArray("\x40\x60", 2);
        png += pngChunk("PLTE", palette);
    }
    return png + pngChunk("IDAT", compressed) + pngChunk("IEND", {});
}

// A 10 by 10 image child that shows the picture file href, with the identity transform.
inline std::string svgImage(const std::string& id, const std::string& href)
{
    return R"~(<image id=")~" + id + R"~(" xlink:href=")~" + href +
           R"~(" width="10" height="10" transform="matrix(1,0,0,1,0,0)"/>)~";
}

// A rect child with the given attributes and the identity transform.
inline std::string rect(const std::string& attributes = {})
{
    return R"~(<rect x="72" y="144" width="144" height="72" transform="matrix(1,0,0,1,0,0)" )~" + attributes + "/>";
}

// A file of `pages` pages, each a rectangle and a photo on a background, as a meeting's file
// holds them: the background's cut and the photo each written once.
inline QByteArray picturedPages(int pages)
{
    Entries entries;
    for (int page = 1; page <= pages; ++page)
        entries.emplace_back("page_" + std::to_string(page) + ".svg", svgPage(svgImage("background", "background.png") +
                                                                              rect() + svgImage("photo", "photo.png")));
    entries.emplace_back("background.png", flatPng(96, 54, Qt::white));
    entries.emplace_back("photo.png", pngPicture(64, 48));
    return makeZip(entries);
}

} // namespace testfiles

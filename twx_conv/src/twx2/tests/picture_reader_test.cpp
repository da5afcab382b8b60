#include "twx2/picture_reader.h"

#include "test_twx2_files.h"
#include "twx2/twx2_container.h"

#include <QImage>

#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

QByteArray bigEndian(quint32 value)
{
    const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                          static_cast<char>(value)};
    return QByteArray(bytes, 4);
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray typed = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size()));
    return bigEndian(static_cast<quint32>(data.size())) + typed + bigEndian(static_cast<quint32>(crc));
}

// The PNG with the chunks put right after its header chunk (8 + 25 bytes).
QByteArray withChunks(const QByteArray& png, const std::vector<QByteArray>& chunks)
{
    QByteArray bytes = png.left(33);
    for (const QByteArray& added : chunks)
        bytes += added;
    return bytes + png.mid(33);
}

// A compressed text chunk whose text inflates to `bytes` bytes.
QByteArray compressedText(int bytes)
{
    const QByteArray text(bytes, 'a');
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.constData()),
              static_cast<uLong>(text.size()), 9);
    packed.resize(static_cast<qsizetype>(size));
    return chunk("zTXt", QByteArray("Comment\0\0", 9) + packed);
}

Twx2Image png(const QByteArray& bytes)
{
    return {"a.png", "image/png", bytes};
}

} // namespace

// Text, profiles and unknown chunks never reach the decoder: a 16 x 16 picture with text that
// would inflate to 80 MiB decodes as the picture alone, and none of its text is kept.
TEST(PictureReaderTest, MetadataNeverReachesTheDecoder)
{
    // Without the chunks the encoder adds of its own.
    const QByteArray plain = PictureReader::decoderInput(testfiles::pngPicture(16, 16)).bytes;
    std::vector<QByteArray> metadata;
    for (int i = 0; i < 20; ++i)
        metadata.push_back(compressedText(4 * 1024 * 1024));
    metadata.push_back(chunk("tEXt", "Title\0whiteboard"));
    metadata.push_back(chunk("iTXt", QByteArray("Note\0\0\0\0\0text", 14)));
    metadata.push_back(chunk("iCCP", QByteArray("profile\0\0", 9) + QByteArray(4000, 'x')));
    metadata.push_back(chunk("zzZz", QByteArray(100'000, 'u')));
    metadata.push_back(chunk("gAMA", bigEndian(45455)));
    const QByteArray hostile = withChunks(plain, metadata);

    const PictureReader::DecoderInput input = PictureReader::decoderInput(hostile);
    ASSERT_FALSE(input.fault) << *input.fault;
    EXPECT_EQ(input.bytes, withChunks(plain, {chunk("gAMA", bigEndian(45455))}));
    // A PNG with nothing to drop reaches the decoder as it is, not copied.
    EXPECT_EQ(PictureReader::decoderInput(plain).bytes.constData(), plain.constData());

    const PictureReader::DecodedPicture decoded = PictureReader::decode(png(hostile));
    ASSERT_FALSE(decoded.fault) << *decoded.fault;
    EXPECT_EQ(decoded.image.size(), QSize(16, 16));
    EXPECT_EQ(decoded.image.pixel(5, 7), qRgb(5, 7, 0));
    EXPECT_TRUE(decoded.image.textKeys().isEmpty());
    EXPECT_EQ(PictureReader::readHeader(png(hostile)).size, QSize(16, 16));
}

// A structure that is no PNG is refused as a picture that does not decode; a header alone is
// enough for the size.
TEST(PictureReaderTest, MalformedStructuresDoNotDecode)
{
    const QByteArray plain = testfiles::pngPicture(4, 4);
    QByteArray badHeaderSum = plain;
    badHeaderSum[29] = static_cast<char>(badHeaderSum[29] ^ 1);
    QByteArray past = plain;
    past.replace(33, 4, bigEndian(0x7ffffff0));
    QByteArray tooLong = plain;
    tooLong.replace(33, 4, bigEndian(0x80000000));
    const struct {
        const char* name;
        QByteArray bytes;
        bool header; // the size can still be read
        std::string fault;
    } cases[] = {
        {"no signature", "GIF89a" + plain.mid(6), false, "no PNG signature"},
        {"the header's checksum", badHeaderSum, false, "checksum"},
        {"a chunk past the end", past, true, "a chunk passes the end"},
        {"a chunk longer than PNG allows", tooLong, true, "a chunk passes the end"},
        {"no end chunk", plain.left(plain.size() - 12), true, "ends before its end chunk"},
        {"an unknown critical chunk", withChunks(plain, {chunk("ABCD", "x")}), true, "unknown critical chunk ABCD"},
        {"pixels cut short", testfiles::pngHeaderOnly(4, 4), true, "does not decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureReader::DecodedPicture decoded = PictureReader::decode(png(c.bytes));
        ASSERT_TRUE(decoded.fault);
        EXPECT_NE(decoded.fault->find(c.fault), std::string::npos) << *decoded.fault;
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(PictureReader::check(png(c.bytes)), decoded.fault);
        EXPECT_EQ(!PictureReader::readHeader(png(c.bytes)).fault, c.header);
    }
    EXPECT_TRUE(PictureReader::readHeader({"a.png", "image/gif", plain}).fault);
}

// A check gives the verdict a decode gives, on either side of the allocation limit too, which
// holds the picture to the size it would take decoded whole.
TEST(PictureReaderTest, ACheckGivesTheVerdictOfADecode)
{
    QByteArray damaged = testfiles::pngPicture(64, 48);
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes;
    } cases[] = {
        {"a picture that decodes", testfiles::pngPicture(64, 48), true},
        {"pixels cut short", testfiles::pngHeaderOnly(4, 4), false},
        {"pixel data damaged", damaged, false},
        {"colour past the allocation limit", testfiles::flatPng(4200, 4200, Qt::red, QImage::Format_ARGB32), false},
        {"colour just within it", testfiles::flatPng(4000, 4000, Qt::red, QImage::Format_ARGB32), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> checked = PictureReader::check(png(c.bytes));
        EXPECT_EQ(!checked, c.decodes) << checked.value_or("");
        EXPECT_EQ(!PictureReader::decode(png(c.bytes)).fault, c.decodes);
    }
}

// What a picture is charged decoded covers what it takes: deep pictures twice what others do.
TEST(PictureReaderTest, DecodedBytesCoverEveryDepth)
{
    const struct {
        const char* name;
        QImage::Format format;
        std::uint64_t bytesPerPixel;
    } cases[] = {
        {"RGB", QImage::Format_RGB32, 4},
        {"RGBA", QImage::Format_ARGB32, 4},
        {"grey", QImage::Format_Grayscale8, 4},
        {"palette", QImage::Format_Indexed8, 4},
        {"RGBA 16", QImage::Format_RGBA64, 8},
        {"grey 16", QImage::Format_Grayscale16, 8},
        {"black and white", QImage::Format_Mono, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(33, 20, c.format);
        if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono)
            image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
        const Twx2Image picture = png(testfiles::encodedPicture(image));
        const PictureReader::PictureHeader header = PictureReader::readHeader(picture);
        ASSERT_FALSE(header.fault);
        EXPECT_EQ(header.decodedBytes(), 33u * 20u * c.bytesPerPixel);
        const PictureReader::DecodedPicture decoded = PictureReader::decode(picture);
        ASSERT_FALSE(decoded.fault);
        EXPECT_LE(static_cast<std::uint64_t>(decoded.image.sizeInBytes()), header.decodedBytes());
    }
}

namespace {

// A line of /proc/self/status, in bytes.
std::uint64_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    }
    return 0;
}

// How far the step raises the process's peak of resident memory, which is what the worker's
// parent bounds. Large blocks are mapped and given back whole, as in the worker, which fixes the
// same threshold; the peak is set back to what is resident before the step.
std::uint64_t peakGrowth(const std::function<void()>& step)
{
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = statusBytes("VmRSS:");
    step();
    const std::uint64_t peak = statusBytes("VmHWM:");
    return peak > before ? peak - before : 0;
}

} // namespace

// Each picture step is charged at least what it takes, measured for every kind the decoder
// treats apart: checks of grey, palette, 16-bit and interlaced pictures decode them whole (the
// decoder's scaling would take 2 to 6 times that), a picture of a million rows takes a pointer
// for each, and an interlaced picture decodes whole however few of its rows are asked for.
TEST(PictureReaderTest, EachStepIsChargedWhatItTakes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator and shadow memory change what a step takes";
#endif
    const struct {
        const char* name;
        quint32 width, height;
        int bitDepth, colourType;
        bool interlaced;
        int rows; // of the decode (0: all)
    } cases[] = {
        {"RGB", 2048, 2048, 8, 2, false, 0},
        {"RGBA, its first rows", 2048, 2048, 8, 6, false, 100},
        {"RGBA interlaced", 2048, 2048, 8, 6, true, 0},
        {"RGBA interlaced, its first rows", 2048, 2048, 8, 6, true, 100},
        {"RGBA 16", 1024, 1024, 16, 6, false, 0},
        {"RGB 16 interlaced", 1024, 1024, 16, 2, true, 0},
        {"grey", 2048, 2048, 8, 0, false, 0},
        {"grey 16", 1024, 1024, 16, 0, false, 0},
        {"grey and alpha", 2048, 2048, 8, 4, false, 0},
        {"palette of 1 bit", 4096, 2048, 1, 3, false, 0},
        {"grey of 4 bits", 2048, 2048, 4, 0, false, 0},
        {"1 bit, 1 x 1,000,000", 1, 1'000'000, 1, 0, false, 0},
        {"RGBA, 1 x 1,000,000", 1, 1'000'000, 8, 6, false, 0},
        {"RGBA, 1,000,000 x 1", 1'000'000, 1, 8, 6, false, 0},
        {"RGB, 1,000,000 x 4, its first row", 1'000'000, 4, 8, 2, false, 1},
    };
    // The decoder's own state (zlib's window, libpng's structures) and page rounding.
    constexpr std::uint64_t kSlack = 256 * 1024;
    // Set up once, so that the first case does not pay for it.
    PictureReader::check(png(testfiles::kindPng(8, 8, 8, 6)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Twx2Image picture = png(testfiles::kindPng(c.width, c.height, c.bitDepth, c.colourType, c.interlaced));
        const PictureReader::PictureHeader header = PictureReader::readHeader(picture);
        ASSERT_FALSE(header.fault);
        std::optional<std::string> fault = "not checked";
        EXPECT_LE(peakGrowth([&] { fault = PictureReader::check(picture); }),
                  PictureReader::checkBytes(header) + kSlack);
        EXPECT_FALSE(fault);
        EXPECT_LE(peakGrowth([&] { fault = PictureReader::decode(picture, c.rows).fault; }),
                  PictureReader::decodeBytes(header, c.rows) + kSlack);
        EXPECT_FALSE(fault);
    }
}

// Each step is charged the CPU time it takes on the dearest pixels of its kind, a unit a
// nanosecond: at least what the bench's PictureStep measured on one busy core (Release) as the
// dearest of flat pictures, noise, speckle and repeated random rows. So a cut-out's encode costs
// several times its picture's decode, and the rows count as well as the pixels: of pictures of
// half a million pixels, the one a pixel wide is the dearest to decode, the one a row high to check.
TEST(PictureReaderTest, EachStepIsChargedWhatItTakesOnItsDearestPixels)
{
    enum class Step { check, decode, encode };
    const struct {
        const char* name;
        Step step;
        quint32 width, height;
        int bitDepth, colourType;
        bool interlaced;
        // The most of three runs at load 9 to 18; an encode cuts all but a row and a column.
        double measuredMs;
    } cases[] = {
        {"check RGBA 1920 x 1080", Step::check, 1920, 1080, 8, 6, false, 97.6},
        {"check RGBA 1 x 500,000", Step::check, 1, 500'000, 8, 6, false, 65.2},
        {"check RGBA 500,000 x 1", Step::check, 500'000, 1, 8, 6, false, 115.0},
        {"decode RGBA 1920 x 1080", Step::decode, 1920, 1080, 8, 6, false, 115.0},
        {"decode RGBA 1 x 500,000", Step::decode, 1, 500'000, 8, 6, false, 63.7},
        {"decode RGBA of 16 bits 1024 x 1024", Step::decode, 1024, 1024, 16, 6, false, 111.5},
        {"decode grey 2048 x 2048", Step::decode, 2048, 2048, 8, 0, false, 58.5},
        {"decode palette 2048 x 2048", Step::decode, 2048, 2048, 8, 3, false, 64.1},
        {"decode palette of 1 bit 4096 x 4096", Step::decode, 4096, 4096, 1, 3, false, 27.7},
        {"decode interlaced RGBA 1024 x 1024", Step::decode, 1024, 1024, 8, 6, true, 52.8},
        {"decode interlaced grey of 1 bit 1 x 500,000", Step::decode, 1, 500'000, 1, 0, true, 73.2},
        {"encode RGBA 1920 x 1080", Step::encode, 1921, 1081, 8, 6, false, 461.7},
        {"encode RGB 1920 x 1080", Step::encode, 1921, 1081, 8, 2, false, 290.0},
        {"encode RGBA of 16 bits 1024 x 1024", Step::encode, 1025, 1025, 16, 6, false, 430.8},
        {"encode palette 1920 x 1080", Step::encode, 1921, 1081, 8, 3, false, 61.7},
        {"encode palette of 1 bit 1920 x 1080", Step::encode, 1921, 1081, 1, 3, false, 13.4},
        {"encode RGBA 1 x 100,000", Step::encode, 2, 100'001, 8, 6, false, 30.9},
        {"encode RGBA 100,000 x 1", Step::encode, 100'001, 2, 8, 6, false, 12.6},
    };
    const auto charged = [](Step step, const PictureReader::PictureHeader& header) {
        switch (step) {
        case Step::check: return PictureReader::checkWork(header);
        case Step::decode: return PictureReader::decodeWork(header);
        case Step::encode: return PictureReader::encodeWork(header, header.size - QSize(1, 1));
        }
        return std::uint64_t{0};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureReader::PictureHeader header = PictureReader::readHeader(
            png(testfiles::kindPng(c.width, c.height, c.bitDepth, c.colourType, c.interlaced)));
        ASSERT_FALSE(header.fault);
        EXPECT_GE(static_cast<double>(charged(c.step, header)) / 1e6, c.measuredMs);
    }

    // Whatever the pixels hold, the header alone sets the charge.
    for (const auto content : {testfiles::PngContent::noise, testfiles::PngContent::repeated}) {
        for (const auto& kind : {std::tuple{8, 6, false}, std::tuple{16, 2, false}, std::tuple{1, 3, true}}) {
            const auto [bitDepth, colourType, interlaced] = kind;
            const auto header = [&](testfiles::PngContent pixels) {
                return PictureReader::readHeader(
                    png(testfiles::kindPng(96, 64, bitDepth, colourType, interlaced, pixels)));
            };
            const PictureReader::PictureHeader flat = header(testfiles::PngContent::zeros);
            const PictureReader::PictureHeader dear = header(content);
            for (const Step step : {Step::check, Step::decode, Step::encode})
                EXPECT_EQ(charged(step, dear), charged(step, flat));
        }
    }
}

// A picture the decoder refuses before it allocates (past the allocation limit, or past
// 1,000,000 pixels a side) is charged nothing, so that it holds no other decode back.
TEST(PictureReaderTest, PicturesRefusedBeforeTheyAllocateAreChargedNothing)
{
    const struct {
        const char* name;
        quint32 width, height;
        int bitDepth, colourType;
    } cases[] = {
        {"RGBA 16, 4096 x 4096", 4096, 4096, 16, 6},
        {"1 bit, 1 x 1,000,001", 1, 1'000'001, 1, 0},
        {"RGBA, 1,000,001 x 1", 1'000'001, 1, 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Twx2Image picture = png(testfiles::kindPng(c.width, c.height, c.bitDepth, c.colourType));
        const PictureReader::PictureHeader header = PictureReader::readHeader(picture);
        ASSERT_FALSE(header.fault);
        EXPECT_TRUE(PictureReader::check(picture));
        EXPECT_TRUE(PictureReader::decode(picture).fault);
        EXPECT_EQ(PictureReader::checkBytes(header), 0u);
        EXPECT_EQ(PictureReader::decodeBytes(header), 0u);
        EXPECT_EQ(PictureReader::checkWork(header), 0u);
        EXPECT_EQ(PictureReader::decodeWork(header), 0u);
    }
}

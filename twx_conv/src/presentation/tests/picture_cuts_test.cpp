#include "presentation/picture_cuts.h"

#include "common/tests/log_capture.h"
#include "presentation/picture_checks.h"
#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"
#include "twx2/zip_archive.h"
#include "twx_conv/exceptions.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace picture_cuts_test {

std::string background(const std::string& x, const std::string& y, const std::string& href = "a.png")
{
    return R"~(<image id="background" x=")~" + x + R"~(" y=")~" + y + R"~(" width="10" height="10" xlink:href=")~" +
           href + R"~(" transform="matrix(1,0,0,1,0,0)"/>)~";
}

Twx2Container read(testfiles::Entries entries)
{
    Twx2Budget budget;
    return Twx2Container::fromArchive(ZipArchive::decode(testfiles::makeZip(entries)), std::nullopt, std::nullopt,
                                      budget)
        .checkImage(budget);
}

// Pages 20 x 10 points, each with its background at one of the places.
Twx2Container fileCutAt(const std::vector<std::pair<std::string, std::string>>& places, const QByteArray& picture)
{
    testfiles::Entries entries;
    for (size_t i = 0; i < places.size(); ++i) {
        entries.push_back({"page_" + std::to_string(i + 1) + ".svg",
                           testfiles::svgPage(background(places[i].first, places[i].second), "20pt", "10pt")});
    }
    entries.push_back({"a.png", picture});
    return read(std::move(entries));
}

// One page for each picture, its background cut from it at the place.
Twx2Container fileOfPicturesCutAt(const std::string& place, const std::vector<QByteArray>& pictures)
{
    testfiles::Entries entries;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        entries.push_back({"page_" + std::to_string(i + 1) + ".svg",
                           testfiles::svgPage(background(place, place, name), "20pt", "10pt")});
        entries.push_back({name, pictures[i]});
    }
    return read(std::move(entries));
}

// A cut-out is charged to the presentation's budget before it is made: its pixels, then its
// encoded bytes; the page that passes the budget is named, and no more cut-outs are encoded
// than the round that passed it.
TEST(PictureCutsTest, CutOutsAreChargedBeforeTheyAreMade)
{
    LogCapture quiet;
    const QByteArray picture = testfiles::pngPicture(100, 100);
    // More places than a round encodes at once.
    static_assert(Twx2Limits::kMaxEncodeThreads < 6);
    const Twx2Container file =
        fileCutAt({{"-1", "-1"}, {"-2", "-1"}, {"-3", "-1"}, {"-4", "-1"}, {"-5", "-1"}, {"-6", "-1"}}, picture);
    const struct {
        const char* name;
        std::function<void(Twx2Budget&)> usedBefore;
        std::size_t encodes;
        std::string message;
    } cases[] = {
        {"pixels", [](Twx2Budget& b) { b.cutPixels = Twx2Limits::kMaxCutPixels - 2 * 200 - 1; }, 0,
         "page_3.svg: the files of the presentation hold more than 67108864 pixels of background cut-outs"},
        {"bytes", [](Twx2Budget& b) { b.shownPictureBytes = Twx2Limits::kMaxShownPictureBytes - 1; },
         Twx2Limits::kMaxEncodeThreads,
         "page_1.svg: the files of the presentation hold more than 134217728 bytes of shown pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureCuts cuts;
        Twx2Budget budget;
        c.usedBefore(budget);
        try {
            cuts.prepare(file, budget, Twx2Budget());
            ADD_FAILURE() << "no exception";
        } catch (const Twx2Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(cuts.encodes(), c.encodes);
    }

    // Within the budget: six places of 20 x 10 pixels, charged and kept once the file is added.
    PictureCuts cuts;
    Twx2Budget budget;
    PictureCuts::Batch batch = cuts.prepare(file, budget, Twx2Budget());
    EXPECT_EQ(batch.cuts.size(), 6u);
    EXPECT_EQ(budget.cutPixels, 6u * 200);
    std::uint64_t bytes = 0;
    for (const auto& [key, png] : batch.cuts)
        bytes += static_cast<std::uint64_t>(png.size());
    EXPECT_EQ(budget.shownPictureBytes, bytes);
    cuts.add(std::move(batch));
    // A file cut at places made before makes and charges nothing.
    Twx2Budget next = budget;
    EXPECT_TRUE(cuts.prepare(file, next, budget).cuts.empty());
    EXPECT_EQ(next.cutPixels, budget.cutPixels);
    EXPECT_EQ(cuts.encodes(), 6u);
    EXPECT_EQ(cuts.decodes(), 1u);
}

// The place is the cut-out's whole pixels: offsets that truncate alike are one cut-out, and a
// background that shows all of its picture is the stored picture, neither decoded nor encoded.
TEST(PictureCutsTest, PlacesAreTheirWholePixels)
{
    LogCapture quiet;
    const QByteArray picture = testfiles::pngPicture(60, 30);
    PictureCuts cuts;
    Twx2Budget budget;
    const Twx2Container file =
        fileCutAt({{"-1.1", "-2.2"}, {"-1.9", "-2.7"}, {"-1", "-2"}, {"-1.5", "-2.99"}}, picture);
    cuts.add(cuts.prepare(file, budget, Twx2Budget()));
    EXPECT_EQ(cuts.encodes(), 1u);

    const Twx2Container whole = fileCutAt({{"0", "0"}}, testfiles::pngPicture(20, 10));
    EXPECT_TRUE(cuts.prepare(whole, budget, Twx2Budget()).cuts.empty());
    const ImageElement& element = std::get<ImageElement>(whole.pages[0].svg.children[0]);
    EXPECT_EQ(cuts.of(whole.images[0], element, whole.screenWidth, whole.screenHeight), whole.images[0].data);
    EXPECT_EQ(cuts.encodes(), 1u);
    EXPECT_EQ(cuts.decodes(), 1u);
}

// Files that cut their pictures at new places, interleaved A, B, A, B, A: each picture is
// decoded once per presentation while the decoded pictures fit the bound of memory kept; past
// it the least recently used goes, and is decoded and its pixels charged again.
TEST(PictureCutsTest, EachPictureIsDecodedOncePerPresentationWithinTheHeldBound)
{
    LogCapture quiet;
    const QByteArray a = testfiles::pngPicture(50, 50);
    const QByteArray b = testfiles::pngPicture(51, 50);
    const std::vector<std::pair<QByteArray, std::string>> files = {
        {a, "-1"}, {b, "-1"}, {a, "-2"}, {b, "-2"}, {a, "-3"}};
    const struct {
        const char* name;
        std::uint64_t heldBytes;
        std::uint64_t engineBytes;
        std::size_t decodes;
        std::uint64_t bytesChargedAgain;
    } cases[] = {
        {"both kept", Twx2Limits::kMaxHeldDecodedBytes, 0, 2, 0},
        {"one kept", 1, 0, 5, 4 * (50 * 50 + 51 * 50 + 50 * 50)},
        // The script engine's share leaves room for no picture kept beside one decode.
        {"the engine's share", Twx2Limits::kMaxHeldDecodedBytes, Twx2Limits::kMaxEngineBytes, 5,
         4 * (50 * 50 + 51 * 50 + 50 * 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decodeSlots = std::make_shared<DecodeSlots>();
        decodeSlots->holdForEngine(c.engineBytes);
        PictureCuts cuts(decodeSlots, c.heldBytes);
        Twx2Budget budget;
        for (const auto& [picture, place] : files) {
            Twx2Budget next = budget;
            PictureCuts::Batch batch = cuts.prepare(fileCutAt({{place, place}}, picture), next, budget);
            // Every picture cut is handed to the checks, decoded now or kept.
            ASSERT_EQ(batch.decoded.size(), 1u);
            EXPECT_EQ(batch.decoded[0].first.data, picture);
            cuts.add(std::move(batch));
            budget = std::move(next);
            // As the file's read charges its pictures' decoded bytes.
            budget.headers.try_emplace({"image/png", picture},
                                       PictureReader::readHeader(Twx2Image{"a.png", "image/png", picture}));
        }
        EXPECT_EQ(cuts.decodes(), c.decodes);
        EXPECT_EQ(cuts.encodes(), files.size());
        EXPECT_EQ(budget.pictureBytes, c.bytesChargedAgain);
        EXPECT_EQ(budget.cutPixels, files.size() * 20 * 10);
    }
}

// A file whose backgrounds are cut from more pictures than are decoded at once: each picture is
// decoded once and cut where its page says, and handed to the checks once; a second file cut at
// new places decodes nothing again while the pictures fit the bound kept, and all of them when
// only the last decoded are kept.
TEST(PictureCutsTest, PicturesOfAFileAreDecodedAFewAtOnceAndKept)
{
    LogCapture quiet;
    constexpr int kPictures = 6;
    static_assert(kPictures > static_cast<int>(Twx2Limits::kMaxDecodeThreads));
    std::vector<QByteArray> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(testfiles::pngPicture(50 + i, 40));
    const struct {
        const char* name;
        std::uint64_t heldBytes;
        std::size_t decodes;
    } cases[] = {{"all kept", Twx2Limits::kMaxHeldDecodedBytes, kPictures}, {"none kept", 1, 2 * kPictures}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureCuts cuts(std::make_shared<DecodeSlots>(), c.heldBytes);
        Twx2Budget budget;
        const Twx2Container first = fileOfPicturesCutAt("-1", pictures);
        PictureCuts::Batch batch = cuts.prepare(first, budget, Twx2Budget());
        ASSERT_EQ(batch.cuts.size(), static_cast<size_t>(kPictures));
        ASSERT_EQ(batch.decoded.size(), static_cast<size_t>(kPictures));
        for (int i = 0; i < kPictures; ++i) {
            EXPECT_EQ(batch.decoded[static_cast<size_t>(i)].first.data, pictures[static_cast<size_t>(i)]);
            // The cut from x 1, y 1: red 1, green 1, as wide as the screen.
            const QImage cut =
                QImage::fromData(batch.cuts.at({{"image/png", pictures[static_cast<size_t>(i)]}, {1, 1, 20, 10}}));
            EXPECT_EQ(cut.size(), QSize(20, 10));
            EXPECT_EQ(cut.pixel(0, 0), qRgb(1, 1, 0));
        }
        cuts.add(std::move(batch));
        cuts.add(cuts.prepare(fileOfPicturesCutAt("-2", pictures), budget, Twx2Budget()));
        EXPECT_EQ(cuts.decodes(), c.decodes);
        EXPECT_EQ(cuts.encodes(), 2u * kPictures);
    }
}

// A page whose first background does not decode shows its next: that one is cut as the file is
// read, each place charged before it is made, and the slides then only look it up.
TEST(PictureCutsTest, ABackgroundStandingInForOneThatDoesNotDecodeIsCutAndCharged)
{
    LogCapture quiet;
    constexpr int kPlaces = 40;
    // As large as the screen: shown whole, it is decoded only to know whether it decodes.
    QByteArray broken = testfiles::pngPicture(20, 10);
    broken.chop(broken.size() / 2);
    testfiles::Entries entries;
    for (int i = 0; i < kPlaces; ++i) {
        const std::string place = "-" + std::to_string(i + 1);
        entries.push_back({"page_" + std::to_string(i + 1) + ".svg",
                           testfiles::svgPage(background("0", "0", "broken.png") + background(place, "-1", "a.png"),
                                              "20pt", "10pt")});
    }
    entries.push_back({"broken.png", broken});
    entries.push_back({"a.png", testfiles::pngPicture(100, 50)});
    const Twx2Container file = read(entries);

    PictureCuts cuts;
    Twx2Budget budget;
    PictureCuts::Batch batch = cuts.prepare(file, budget, Twx2Budget());
    EXPECT_EQ(batch.cuts.size(), static_cast<size_t>(kPlaces));
    EXPECT_EQ(budget.cutPixels, kPlaces * 20u * 10u);
    // Both pictures go to the checks, which leave the broken one out.
    EXPECT_EQ(batch.decoded.size(), 2u);
    cuts.add(std::move(batch));
    const ImageElement& standIn = std::get<ImageElement>(file.pages[7].svg.children[1]);
    const QImage shown =
        QImage::fromData(cuts.of(file.images[1], standIn, file.screenWidth, file.screenHeight).value());
    EXPECT_EQ(shown.pixel(0, 0), qRgb(8, 1, 0));
    EXPECT_EQ(cuts.encodes(), static_cast<size_t>(kPlaces));

    // Past the bound, the page that passes it is named before anything is cut.
    PictureCuts refusing;
    Twx2Budget full;
    full.cutPixels = Twx2Limits::kMaxCutPixels - 3 * 200;
    try {
        refusing.prepare(file, full, Twx2Budget());
        ADD_FAILURE() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(),
                     "page_4.svg: the files of the presentation hold more than 67108864 pixels of background cut-outs");
    }
    EXPECT_EQ(refusing.encodes(), 0u);
}

// What a round of cut-outs holds, the decoded pictures by their real size (deep ones too), stays
// within the bound of held pictures: with room for one picture and a half, one is decoded at once.
TEST(PictureCutsTest, ARoundHoldsNoMoreThanTheHeldBound)
{
    LogCapture quiet;
    const struct {
        const char* name;
        QImage::Format format;
        std::uint64_t bytesPerPixel;
    } cases[] = {{"8 bits", QImage::Format_RGB32, 4}, {"16 bits", QImage::Format_RGBA64, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QByteArray> pictures;
        for (int i = 0; i < 4; ++i) {
            pictures.push_back(testfiles::flatPng(60 + i, 40, QColor(i, 2, 3), c.format));
        }
        const std::uint64_t bound = 63 * 40 * c.bytesPerPixel * 3 / 2;
        PictureCuts cuts(std::make_shared<DecodeSlots>(), bound);
        Twx2Budget budget;
        const PictureCuts::Batch batch = cuts.prepare(fileOfPicturesCutAt("-1", pictures), budget, Twx2Budget());
        EXPECT_EQ(batch.cuts.size(), 4u);
        EXPECT_LE(cuts.heldAtMost(), bound);
        EXPECT_GE(cuts.heldAtMost(), 60u * 40u * c.bytesPerPixel);
    }
}

// The slides take each background's picture header as it was read with the file: however many
// pages show a picture, its header is read once in the presentation.
TEST(PictureCutsTest, SlidesUseTheHeadersReadWithTheFile)
{
    LogCapture quiet;
    const QByteArray picture = testfiles::pngPicture(60, 30);
    testfiles::Entries entries{{"page_1.svg", testfiles::svgPage(background("0", "0"), "20pt", "10pt")},
                               {"a.png", picture}};
    Twx2Budget budget;
    const Twx2Container file =
        Twx2Container::fromArchive(ZipArchive::decode(testfiles::makeZip(entries)), std::nullopt, std::nullopt, budget)
            .checkImage(budget);
    // A header kept as read says the picture is the screen's size: nothing to cut, and the
    // slide shows the stored picture, which reading the header again would cut.
    budget.headers.at({"image/png", picture}).size = QSize(20, 10);
    PictureCuts cuts;
    Twx2Budget next = budget;
    cuts.add(cuts.prepare(file, next, budget));
    const ImageElement& element = std::get<ImageElement>(file.pages[0].svg.children[0]);
    EXPECT_EQ(cuts.of(file.images[0], element, file.screenWidth, file.screenHeight), picture);
    EXPECT_EQ(cuts.decodes(), 0u);
}

// Of a large picture only the rows its cut-outs need are decoded, and the picture checks decode
// it whole, while later files are read; a later file cutting lower rows decodes it again. A
// picture that another background stands in for is decoded whole here: whether it decodes
// decides what the page shows.
TEST(PictureCutsTest, OfALargePictureOnlyTheRowsCutAreDecoded)
{
    LogCapture quiet;
    constexpr int kSide = 2048; // 16 MiB decoded
    const QByteArray picture = testfiles::pngPicture(kSide, kSide);
    const auto cutAt = [&](const std::string& place, const std::string& cut, const std::string& next) {
        return read({{"page_1.svg", testfiles::svgPage(background(place, place, cut) + next, "20pt", "10pt")},
                     {"a.png", picture},
                     {"b.png", testfiles::pngPicture(20, 10)}});
    };
    const std::uint64_t wholeBytes = std::uint64_t{kSide} * kSide * 4;
    const struct {
        const char* name;
        std::string next;
        std::size_t handedToChecks;
        std::uint64_t held;
    } cases[] = {
        {"cut alone", "", 0, std::uint64_t{kSide} * 11 * 4},
        {"another stands in", background("0", "0", "b.png"), 1, wholeBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureCuts cuts;
        Twx2Budget budget;
        const Twx2Container file = cutAt("-1", "a.png", c.next);
        PictureCuts::Batch batch = cuts.prepare(file, budget, Twx2Budget());
        EXPECT_EQ(batch.decoded.size(), c.handedToChecks);
        EXPECT_EQ(cuts.heldAtMost(), c.held);
        const QImage cut = QImage::fromData(batch.cuts.at({{"image/png", picture}, {1, 1, 20, 10}}));
        EXPECT_EQ(cut.pixel(19, 9), QImage::fromData(picture).pixel(20, 10));
        cuts.add(std::move(batch));

        const Twx2Container lower = cutAt("-900", "a.png", "");
        const PictureCuts::Batch again = cuts.prepare(lower, budget, Twx2Budget());
        EXPECT_EQ(cuts.decodes(), c.handedToChecks ? 1u : 2u);
        const QImage lowerCut = QImage::fromData(again.cuts.at({{"image/png", picture}, {900, 900, 20, 10}}));
        EXPECT_EQ(lowerCut.pixel(19, 9), QImage::fromData(picture).pixel(919, 909));
    }
}

// Files read one after another, as a converter reads them, each cutting the top rows of a large
// picture of its own: a file's picture is decoded whole by the checks while the next file is
// read, so the pictures of several files decode at once.
TEST(PictureCutsTest, PicturesOfDifferentFilesDecodeAtOnce)
{
    LogCapture quiet;
    constexpr int kFiles = 3;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostRunning = 0;
    int decoded = 0;
    bool allRead = false;
    // Waits for another decode to run beside it, or for every file to be read.
    const PictureChecks::Decoder decoder = [&](const Twx2Image& picture) {
        std::unique_lock lock(mutex);
        mostRunning = std::max(mostRunning, ++running);
        changed.notify_all();
        changed.wait(lock, [&] { return mostRunning > 1 || allRead; });
        --running;
        ++decoded;
        lock.unlock();
        return PictureReader::decode(picture).fault;
    };
    const auto decodeSlots = std::make_shared<DecodeSlots>();
    PictureChecks checks(decoder, decodeSlots);
    PictureCuts cuts(decodeSlots);
    Twx2Budget budget;
    std::vector<Twx2Container> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(fileOfPicturesCutAt("-1", {testfiles::pngPicture(2048, 2048 + i)}));
    for (std::size_t i = 0; i < files.size(); ++i) {
        Twx2Budget next = budget;
        PictureCuts::Batch batch = cuts.prepare(files[i], next, budget);
        for (auto& [picture, fault] : batch.decoded)
            checks.known(picture, std::move(fault));
        cuts.add(std::move(batch));
        budget = std::move(next);
        checks.start(i, files[i]);
    }
    {
        const std::lock_guard lock(mutex);
        allRead = true;
    }
    changed.notify_all();
    checks.wait();
    EXPECT_FALSE(checks.apply(files));
    EXPECT_EQ(decoded, kFiles);
    EXPECT_GT(mostRunning, 1);
}

} // namespace picture_cuts_test

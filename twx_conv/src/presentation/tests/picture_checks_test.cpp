/*
 * Tests PictureChecks, which decodes the pictures that elements show in read files and then, in
 * apply, removes those that fail along with the image elements that show them, records them in the
 * page's skip list and logs a warning. Calls follow an order: known() may first pass in faults
 * found elsewhere, then start(index, container) is called for each file, then apply is called over
 * the same vector. apply returns true when something was left out. Further cases cover decode
 * counts across files, a checker that throws, destroying the checks while work is queued, unshown
 * pictures and duplicate names.
 */
#include "presentation/picture_checks.h"

#include "common/tests/log_capture.h"
#include "test_twx2_files.h"
#include "twx2/picture_reader.h"
#include "twx2/zip_archive.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

namespace picture_checks_test {

using testfiles::svgImage;

// Zips the entries, reads them as a file and runs checkImage, giving a container ready for its
// checks to start.
Twx2Container read(const testfiles::Entries& entries)
{
    return Twx2Container::fromArchive(ZipArchive::decode(testfiles::makeZip(entries)), std::nullopt, std::nullopt)
        .checkImage();
}

// Picture file names in order, for comparing what stays.
std::vector<std::string> names(const std::vector<Twx2Image>& images)
{
    std::vector<std::string> result;
    for (const auto& image : images)
        result.push_back(image.filename);
    return result;
}

TEST(PictureChecksTest, PicturesThatDoNotDecodeAreLeftOutWithTheirElements)
{
    LogCapture log;
    QByteArray truncated = testfiles::pngPicture(64, 64);
    // Dropping the second half of the bytes leaves a PNG that ends early and cannot decode.
    truncated.chop(truncated.size() / 2);
    // Decoding it would take more memory than one picture may.
    QImage huge(4100, 4100, QImage::Format_RGB32);
    huge.fill(Qt::white);
    // At 4 bytes a pixel, 4100 x 4100 is 67,240,000 bytes once decoded.
    QByteArray hugePng;
    QBuffer buffer(&hugePng);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");

    std::vector<Twx2Container> containers;
    containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("b", "cut.png") + svgImage("c", "ok.png"))},
                               {"cut.png", truncated},
                               {"ok.png", testfiles::pngPicture(2, 2)}}));
    containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("d", "header.png") +
                                                                 svgImage("e", "huge.png") + svgImage("f", "ok.png"))},
                               {"header.png", testfiles::pngHeaderOnly(4, 4)},
                               {"huge.png", hugePng},
                               {"ok.png", testfiles::pngPicture(3, 3)}}));
    // Each container starts under its index in the vector, and apply is given that same vector, so
    // each result finds its file.
    PictureChecks checks;
    checks.start(0, containers[0]);
    checks.start(1, containers[1]);
    checks.apply(containers);

    for (const auto& container : containers) {
        EXPECT_EQ(names(container.images), (std::vector<std::string>{"ok.png"}));
        ASSERT_EQ(container.pages[0].svg.children.size(), 1u);
        EXPECT_EQ(std::get<ImageElement>(container.pages[0].svg.children[0]).href, "ok.png");
    }
    // The skip list holds one entry per element left out on the page: one in the first file and
    // two in the second.
    EXPECT_EQ(containers[0].getSkipList().at("page_1.svg").size(), 1u);
    EXPECT_EQ(containers[1].getSkipList().at("page_1.svg").size(), 2u);
    // Each left-out picture is logged as a warning naming its file.
    for (const char* name : {"cut.png", "header.png", "huge.png"})
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", std::string(R"~("filename":")~") + name)) << name;

    // Applied once: a later conversion finds nothing more to leave out.
    const auto before = containers;
    checks.apply(containers);
    EXPECT_EQ(containers, before);
}

TEST(PictureChecksTest, EachPictureIsDecodedOnce)
{
    const QByteArray picture = testfiles::pngPicture(8, 8);
    const QByteArray other = testfiles::pngPicture(9, 9);
    std::vector<Twx2Container> containers;
    for (int file = 0; file < 5; ++file) {
        // a.png has the same bytes in all five files, and so does b.png except in the last, so
        // there are two distinct contents to decode.
        containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("a", "a.png") + svgImage("b", "b.png"))},
                                   {"a.png", picture},
                                   {"b.png", file == 4 ? other : picture}}));
    }
    PictureChecks checks;
    for (size_t i = 0; i < containers.size(); ++i)
        checks.start(i, containers[i]);
    checks.apply(containers);
    // Pictures are decoded by content, not once per file or name.
    EXPECT_EQ(checks.decoded(), 2u);
    for (const auto& container : containers)
        EXPECT_EQ(container.images.size(), 2u);
}

// A check that throws counts as failed; the checks after it still count.
TEST(PictureChecksTest, ACheckThatThrowsLeavesItsPictureOutAndTheOthersAreStillApplied)
{
    LogCapture log;
    QByteArray truncated = testfiles::pngPicture(64, 64);
    truncated.chop(truncated.size() / 2);
    std::vector<Twx2Container> containers;
    containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("a", "throws.png"))},
                               {"throws.png", testfiles::pngPicture(5, 5)}}));
    containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("b", "cut.png") + svgImage("c", "ok.png"))},
                               {"cut.png", truncated},
                               {"ok.png", testfiles::pngPicture(2, 2)}}));
    // The checker stands in for decoding: it throws for one name and otherwise returns the fault
    // that decoding finds.
    PictureChecks checks([](const Twx2Image& picture) -> PictureChecks::Fault {
        if (picture.filename == "throws.png")
            throw std::bad_alloc();
        return PictureReader::decode(picture).fault;
    });
    checks.start(0, containers[0]);
    checks.start(1, containers[1]);
    // apply returns true because something was left out.
    EXPECT_TRUE(checks.apply(containers));
    EXPECT_TRUE(containers[0].images.empty());
    EXPECT_EQ(names(containers[1].images), (std::vector<std::string>{"ok.png"}));
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", "the picture check failed"));
}

// Going, the checks drop what is still queued: only the ones running are waited for.
TEST(PictureChecksTest, GoingDoesNotWaitForQueuedChecks)
{
    std::vector<Twx2Container> containers;
    testfiles::Entries entries;
    std::string children;
    // Each picture has its own width, so no two of them share a decode.
    constexpr int kPictures = 40;
    for (int i = 0; i < kPictures; ++i) {
        entries.push_back({std::to_string(i) + ".png", testfiles::pngPicture(200 + i, 200)});
        children += svgImage(std::to_string(i), std::to_string(i) + ".png");
    }
    entries.insert(entries.begin(), {"page_1.svg", testfiles::svgPage(children)});
    containers.push_back(read(entries));

    std::atomic<int> started{0};
    std::atomic<bool> open{false};
    // Every check counts itself and then spins until the gate opens, which keeps the first checks
    // running while the rest wait in the queue.
    auto checks = std::make_unique<PictureChecks>([&](const Twx2Image& picture) {
        ++started;
        while (!open)
            std::this_thread::yield();
        return PictureReader::decode(picture).fault;
    });
    checks->start(0, containers[0]);
    // Waits at most 30 seconds for a first check to start, so a check that never starts fails the
    // assertion instead of hanging the test.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started == 0 && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    ASSERT_GT(started.load(), 0);
    open = true;
    // With the gate open, the running checks can finish while the checks are destroyed; had every
    // queued check run, started would have reached 40.
    checks.reset();
    EXPECT_LT(started.load(), kPictures);
}

// A picture that no element shows is not decoded, and stays, broken or not.
TEST(PictureChecksTest, PicturesNoElementShowsAreNotDecoded)
{
    QByteArray truncated = testfiles::pngPicture(64, 64);
    truncated.chop(truncated.size() / 2);
    std::vector<Twx2Container> containers;
    containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("a", "a.png"))},
                               {"a.png", testfiles::pngPicture(6, 6)},
                               {"unshown.png", testfiles::pngPicture(7, 7)},
                               {"broken.png", truncated}}));
    PictureChecks checks;
    checks.start(0, containers[0]);
    // Nothing is left out, so apply returns false, and only a.png is decoded.
    EXPECT_FALSE(checks.apply(containers));
    EXPECT_EQ(checks.decoded(), 1u);
    EXPECT_EQ(names(containers[0].images), (std::vector<std::string>{"a.png", "unshown.png", "broken.png"}));
}

// A picture decoded elsewhere, to cut it, is not decoded again to check it.
TEST(PictureChecksTest, PicturesKnownFromTheirCutsAreNotDecodedAgain)
{
    LogCapture log;
    std::vector<Twx2Container> containers;
    containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("a", "a.png") + svgImage("b", "b.png"))},
                               {"a.png", testfiles::pngPicture(6, 6)},
                               {"b.png", testfiles::pngPicture(7, 7)}}));
    PictureChecks checks;
    // known records a fault for a.png before start, so apply drops a.png without decoding it, and
    // the single decode is b.png.
    checks.known(containers[0].images[0], "did not decode when cut");
    checks.start(0, containers[0]);
    EXPECT_TRUE(checks.apply(containers));
    EXPECT_EQ(checks.decoded(), 1u);
    EXPECT_EQ(names(containers[0].images), (std::vector<std::string>{"b.png"}));
}

// A name twice in a file's archive: the copy an href names (the first) is the one shown, and
// only it decides whether the picture stays.
TEST(PictureChecksTest, OnlyTheCopyOfANameThatPagesShowIsChecked)
{
    LogCapture quiet;
    QByteArray truncated = testfiles::pngPicture(64, 64);
    truncated.chop(truncated.size() / 2);
    const QByteArray good = testfiles::pngPicture(2, 2);
    const struct {
        const char* name;
        QByteArray shown;
        QByteArray copy;
        bool stays;
    } cases[] = {
        {"broken copy after the one shown", good, truncated, true},
        {"broken copy shown", truncated, good, false},
    };
    for (const auto& c : cases) {
        std::vector<Twx2Container> containers;
        containers.push_back(read({{"page_1.svg", testfiles::svgPage(svgImage("b", "b.png"))}, {"b.png", c.shown}}));
        // Puts a second entry named b.png after the one read from the archive.
        containers[0].images.push_back({"b.png", "image/png", c.copy});
        PictureChecks checks;
        checks.start(0, containers[0]);
        // apply returns true exactly when the shown copy fails and its element is left out.
        EXPECT_EQ(checks.apply(containers), !c.stays) << c.name;
        EXPECT_EQ(containers[0].pages[0].svg.children.size(), c.stays ? 1u : 0u) << c.name;
        if (c.stays) {
            ASSERT_FALSE(containers[0].images.empty());
            EXPECT_EQ(containers[0].images.front().data, good) << c.name;
        }
    }
}

} // namespace picture_checks_test

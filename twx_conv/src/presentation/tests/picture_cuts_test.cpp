#include "presentation/picture_cuts.h"

#include "common/tests/log_capture.h"
#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"
#include "twx2/zip_archive.h"
#include "twx_conv/exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string background(const std::string& x, const std::string& y)
{
    return R"~(<image id="background" x=")~" + x + R"~(" y=")~" + y +
           R"~(" width="10" height="10" xlink:href="a.png" transform="matrix(1,0,0,1,0,0)"/>)~";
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
    Twx2Budget budget;
    return Twx2Container::fromArchive(ZipArchive::decode(testfiles::makeZip(entries)), std::nullopt, std::nullopt,
                                      budget)
        .checkImage(budget);
}

} // namespace

// A cut-out is charged to the presentation's budget before it is made: its pixels, then its
// encoded bytes; the page that passes the budget is named and nothing more is made.
TEST(PictureCutsTest, CutOutsAreChargedBeforeTheyAreMade)
{
    LogCapture quiet;
    const QByteArray picture = testfiles::pngPicture(100, 100);
    const Twx2Container file = fileCutAt({{"-1", "-1"}, {"-2", "-1"}, {"-3", "-1"}}, picture);
    const struct {
        const char* name;
        std::function<void(Twx2Budget&)> usedBefore;
        std::size_t encodes;
        std::string message;
    } cases[] = {
        {"pixels", [](Twx2Budget& b) { b.cutPixels = Twx2Limits::kMaxCutPixels - 2 * 200 - 1; }, 0,
         "page_3.svg: the files of the presentation hold more than 67108864 pixels of background cut-outs"},
        {"bytes", [](Twx2Budget& b) { b.shownPictureBytes = Twx2Limits::kMaxShownPictureBytes - 1; }, 1,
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

    // Within the budget: three places of 20 x 10 pixels, charged and kept once the file is added.
    PictureCuts cuts;
    Twx2Budget budget;
    PictureCuts::Batch batch = cuts.prepare(file, budget, Twx2Budget());
    EXPECT_EQ(batch.cuts.size(), 3u);
    EXPECT_EQ(budget.cutPixels, 3u * 200);
    std::uint64_t bytes = 0;
    for (const auto& [key, png] : batch.cuts)
        bytes += static_cast<std::uint64_t>(png.size());
    EXPECT_EQ(budget.shownPictureBytes, bytes);
    cuts.add(std::move(batch));
    // A file cut at places made before makes and charges nothing.
    Twx2Budget next = budget;
    EXPECT_TRUE(cuts.prepare(file, next, budget).cuts.empty());
    EXPECT_EQ(next.cutPixels, budget.cutPixels);
    EXPECT_EQ(cuts.encodes(), 3u);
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

// A picture whose pixels an earlier file charged, decoded again to cut it, is charged again.
TEST(PictureCutsTest, APictureDecodedAgainIsChargedAgain)
{
    LogCapture quiet;
    const QByteArray first = testfiles::pngPicture(50, 50);
    const QByteArray second = testfiles::pngPicture(51, 50);
    PictureCuts cuts;
    Twx2Budget budget;
    cuts.add(cuts.prepare(fileCutAt({{"-1", "-1"}}, first), budget, Twx2Budget()));
    cuts.add(cuts.prepare(fileCutAt({{"-1", "-1"}}, second), budget, Twx2Budget()));
    const Twx2Container again = fileCutAt({{"-2", "-2"}}, first);
    Twx2Budget before = budget;
    before.pixelsCharged.insert({"image/png", first});
    Twx2Budget after = before;
    cuts.prepare(again, after, before);
    EXPECT_EQ(cuts.decodes(), 3u);
    EXPECT_EQ(after.picturePixels, before.picturePixels + 50 * 50);
    EXPECT_EQ(after.cutPixels, before.cutPixels + 20 * 10);
}

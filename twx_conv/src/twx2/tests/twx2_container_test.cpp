#include "twx2/twx2_container.h"

#include "common/tests/log_capture.h"
#include "common/xml_element.h"
#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

using testfiles::makeZip;
using testfiles::svgPage;

Twx2Container read(const testfiles::Entries& entries, std::optional<Length> width = std::nullopt,
                   std::optional<Length> height = std::nullopt)
{
    return Twx2Container::fromArchive(ZipArchive::decode(makeZip(entries)), width, height);
}

std::vector<std::string> names(const auto& records)
{
    std::vector<std::string> result;
    for (const auto& record : records)
        result.push_back(record.filename);
    return result;
}

std::string image(const std::string& id, const std::string& href)
{
    return R"~(<image id=")~" + id + R"~(" xlink:href=")~" + href + R"~(" width="10" height="10" transform="matrix(1,0,0,1,0,0)"/>)~";
}

const Length k960{LengthType::pt, Num(960)};
const Length k540{LengthType::pt, Num(540)};

TEST(Twx2ContainerTest, ClassifiesEntriesByNameInArchiveOrder)
{
    LogCapture log;
    const QByteArray png = testfiles::pngPicture(2, 2);
    const auto container = read({{"page_10.svg", svgPage("")},
                                 {"bgInfoPage_1.png", png},
                                 {"page_2.svg", svgPage("")},
                                 {"pictures/a.png", png},
                                 {"bgInfoPage_1.txt", "caf\xC3\xA9"},
                                 {"Page_1.svg", svgPage("")},
                                 {"page_1.SVG", svgPage("")},
                                 {"image.PNG", png},
                                 {"pages/page_1.svg", svgPage("")},
                                 {"bgInfoPage_dir/", {}},
                                 {"other/", {}}});
    EXPECT_EQ(names(container.pages), (std::vector<std::string>{"page_10.svg", "page_2.svg"}));
    EXPECT_EQ(names(container.images), (std::vector<std::string>{"bgInfoPage_1.png", "pictures/a.png"}));
    EXPECT_EQ(container.images.front().mimeType, "image/png");
    EXPECT_EQ(container.images.front().data, png);
    ASSERT_EQ(container.bgInfoPages.size(), 2u);
    EXPECT_EQ(container.bgInfoPages[0].text, "caf\xC3\x83\xC2\xA9");
    EXPECT_EQ(container.bgInfoPages[1], (Twx2BgInfoPage{"bgInfoPage_dir/", ""}));
    EXPECT_EQ(container.screenWidth, Num(960));
    EXPECT_EQ(container.screenHeight, Num(540));
    for (const char* name : {"Page_1.svg", "page_1.SVG", "image.PNG", "pages/page_1.svg", "other/"})
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", std::string("\"filename\":\"") + name)) << name;
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", "Directory was detected in the compressed file."));
    EXPECT_TRUE(log.contains("Twx2Convert.Debug", R"~("filename":"bgInfoPage_1.txt","size":"5 bytes")~"));
}

TEST(Twx2ContainerTest, PagesMustShareTheReferenceSize)
{
    struct Case {
        std::string name;
        testfiles::Entries entries;
        std::optional<Length> width, height;
        bool accepted;
    };
    const Case cases[] = {
        {"first page sets the reference", {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("")}}, {}, {}, true},
        {"second page differs in height",
         {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("", "960pt", "720pt")}}, {}, {}, false},
        {"real width does not match integer width",
         {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("", "960.0pt")}}, {}, {}, false},
        {"given reference matches", {{"page_1.svg", svgPage("")}}, k960, k540, true},
        {"given reference differs", {{"page_1.svg", svgPage("", "1920pt", "1080pt")}}, k960, k540, false},
    };
    for (const auto& c : cases) {
        if (c.accepted)
            EXPECT_NO_THROW(read(c.entries, c.width, c.height)) << c.name;
        else
            EXPECT_THROW(read(c.entries, c.width, c.height), Twx2Exception) << c.name;
    }
}

TEST(Twx2ContainerTest, WithoutPagesAndReferenceTheScreenSizeIsNone)
{
    const auto container = read({{"a.png", testfiles::pngPicture(1, 1)}});
    EXPECT_TRUE(container.pages.empty());
    EXPECT_EQ(container.screenWidth, std::nullopt);
    EXPECT_EQ(read({{"notes.txt", "x"}}, k960, k540).screenWidth, Num(960));
}

TEST(Twx2ContainerTest, RejectedPagesEndTheFileNamingThePage)
{
    LogCapture log;
    try {
        read({{"page_1.svg", svgPage("")}, {"page_2.svg", "<html/>"}});
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "page_2.svg: Root element is not \"svg\".");
    }
    EXPECT_TRUE(log.contains("Twx2Convert.Error", R"~({"message":"Failed while parsing SVG file.","data":{"filename":"page_2.svg"}})~"));
    try {
        read({{"page_3.svg", "<svg><rect></svg>"}});
        FAIL() << "no exception";
    } catch (const XmlParseError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("page_3.svg: ")) << e.what();
    }
}

std::string repeated(const std::string& text, size_t count)
{
    std::string result;
    result.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST(Twx2ContainerTest, FilesPastTheLimitsAreRejectedNamingTheCause)
{
    const std::string rect = testfiles::rect();
    const std::string polyline = R"~(<polyline stroke-linecap="round" stroke-linejoin="round" transform="matrix(1,0,0,1,0,0)" points=")~"
                                 + repeated("1,2 ", 125'001) + "\"/>";
    // Records of every element would only slow the reading down here.
    QLoggingCategory::setFilterRules(QStringLiteral("Twx2Convert.Verbose=false\nTwx2Convert.Debug=false"));
    testfiles::Entries manyPages, manyPictures, manyElements, manyPoints;
    for (size_t i = 0; i <= Twx2Limits::kMaxPages; ++i)
        manyPages.push_back({"page_" + std::to_string(i) + ".svg", svgPage("")});
    const QByteArray tiny = testfiles::pngPicture(1, 1);
    for (size_t i = 0; i <= Twx2Limits::kMaxPictures; ++i)
        manyPictures.push_back({std::to_string(i) + ".png", tiny});
    for (int i = 0; i < 3; ++i) {
        manyElements.push_back({"page_" + std::to_string(i) + ".svg", svgPage(repeated(rect, 7'000))});
    }
    manyPoints.push_back({"page_1.svg", svgPage(repeated(polyline, 4))});
    struct Case {
        const char* name;
        testfiles::Entries entries;
        std::string message;
    };
    const Case cases[] = {
        {"pages", manyPages, "page_500.svg: the file holds more than 500 pages"},
        {"pictures", manyPictures, "500.png: the file holds more than 500 pictures"},
        {"elements of a page", {{"page_1.svg", svgPage(repeated(rect, 10'001))}},
         "page_1.svg: the page holds more than 10000 elements"},
        {"elements of the file", manyElements, "page_2.svg: the file holds more than 20000 elements"},
        {"points of the file", manyPoints, "page_1.svg: the file holds more than 500000 points"},
        {"bytes of a page", {{"page_1.svg", svgPage("<!--" + std::string(16 * 1024 * 1024, 'x') + "-->")}},
         "page_1.svg: the page is larger than 16777216 bytes"},
        {"pixels of the pictures",
         {{"a.png", testfiles::pngHeaderOnly(10'000, 10'000)}, {"b.png", testfiles::pngHeaderOnly(10'000, 10'000)}},
         "b.png: the pictures of the file hold more than 134217728 pixels"},
    };
    for (const auto& c : cases) {
        LogCapture quiet;
        try {
            read(c.entries);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Twx2Exception& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
    QLoggingCategory::setFilterRules({});
}

TEST(Twx2ContainerTest, PagesShowingTooManyPictureBytesAreRejected)
{
    // Every image element carries its picture into the presentation: one picture shown many
    // times would multiply the output.
    QImage noise(128, 128, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    }
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    const size_t allowed = Twx2Limits::kMaxShownPictureBytes / static_cast<size_t>(picture.size());
    const std::string page = svgPage(repeated(image("i", "a.png"), allowed)).toStdString();
    LogCapture quiet;
    EXPECT_NO_THROW(read({{"page_1.svg", QByteArray::fromStdString(page)}, {"a.png", picture}}).checkImage());
    try {
        read({{"page_1.svg", QByteArray::fromStdString(page)}, {"page_2.svg", svgPage(image("i", "a.png"))}, {"a.png", picture}})
            .checkImage();
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "page_2.svg: the pages show more than 67108864 bytes of pictures");
    }
}

TEST(Twx2ContainerTest, PicturesThatDoNotDecodeAsTheirTypeAreLeftOutWithTheirElements)
{
    LogCapture log;
    QByteArray truncated = testfiles::pngPicture(64, 64);
    truncated.chop(truncated.size() / 2);
    // Decoding it would take more memory than one picture may.
    QImage huge(4100, 4100, QImage::Format_RGB32);
    huge.fill(Qt::white);
    QByteArray hugePng;
    QBuffer buffer(&hugePng);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");
    const auto container = read({{"page_1.svg", svgPage(image("a", "text.png") + image("b", "cut.png") + image("c", "ok.png")
                                                        + image("d", "header.png") + image("e", "huge.png"))},
                                 {"text.png", "not a picture"},
                                 {"cut.png", truncated},
                                 {"header.png", testfiles::pngHeaderOnly(4, 4)},
                                 {"huge.png", hugePng},
                                 {"ok.png", testfiles::pngPicture(2, 2)}})
                               .checkImage();
    EXPECT_EQ(names(container.images), (std::vector<std::string>{"ok.png"}));
    ASSERT_EQ(container.pages[0].svg.children.size(), 1u);
    EXPECT_EQ(std::get<ImageElement>(container.pages[0].svg.children[0]).id, "c");
    EXPECT_EQ(container.getSkipList().at("page_1.svg").size(), 4u);
    for (const char* name : {"text.png", "cut.png", "header.png", "huge.png"})
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", std::string(R"~("filename":")~") + name)) << name;
}

TEST(Twx2ContainerTest, CheckImageRemovesImagesWithoutPictureAndListsThem)
{
    LogCapture log;
    const std::string page1 = image("i1", "missing.png") + image("i2", "a.png") + image("i3", "gone.png")
                              + R"~(<path d="M0 0"/>)~";
    const auto container =
        read({{"page_1.svg", svgPage(page1)}, {"page_2.svg", svgPage(image("i4", "a.png"))}, {"a.png", testfiles::pngPicture(1, 1)}})
            .checkImage();
    ASSERT_EQ(container.pages[0].svg.children.size(), 1u);
    EXPECT_EQ(std::get<ImageElement>(container.pages[0].svg.children[0]).id, "i2");
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", R"~("data":{"id":"i1","href":"missing.png"})~"));

    const auto skipList = container.getSkipList();
    ASSERT_EQ(skipList.size(), 1u);
    const auto& skipped = skipList.at("page_1.svg");
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_NE(skipped[0].find("<path"), std::string::npos); // left out by the parser first
    EXPECT_NE(skipped[1].find("missing.png"), std::string::npos);
    EXPECT_NE(skipped[2].find("gone.png"), std::string::npos);
}

TEST(Twx2ContainerTest, TwoEqualMissingImagesAreBothListed)
{
    const std::string twice = image("same", "missing.png") + image("same", "missing.png");
    const auto container = read({{"page_1.svg", svgPage(twice)}}).checkImage();
    EXPECT_TRUE(container.pages[0].svg.children.empty());
    EXPECT_EQ(container.getSkipList().at("page_1.svg").size(), 2u);
}

} // namespace

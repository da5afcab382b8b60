#include "twx2/twx2_container.h"

#include "common/exceptions.h"
#include "common/tests/log_capture.h"
#include "common/xml_element.h"
#include "twx2/tests/test_twx2_files.h"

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

TEST(Twx2ContainerTest, RejectedPagesEndTheFile)
{
    LogCapture log;
    EXPECT_THROW(read({{"page_1.svg", "<html/>"}}), Twx2Exception);
    EXPECT_TRUE(log.contains("Twx2Convert.Error", R"~({"message":"Failed while parsing SVG file.","data":{"filename":"page_1.svg"}})~"));
    EXPECT_THROW(read({{"page_1.svg", "<svg><rect></svg>"}}), XmlParseError);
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

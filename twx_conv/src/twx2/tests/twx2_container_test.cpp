/*
 * Tests Twx2Container::fromArchive on zip archives built in memory by testfiles::makeZip. Entries
 * are sorted by name into pages, pictures and background-information pages, and each page is
 * parsed and held to one size shared by all pages; a page that fails ends the read with its
 * filename prefixed to the error. Bounds on pages, pictures, elements, points and bytes are
 * charged to a Twx2Budget that callers pass from file to file, so one presentation's files share
 * them. Large pages may be parsed ahead by PagesAhead, yet they are charged and taken in archive
 * order. checkImage drops images whose href names no readable picture, and getSkipList gathers,
 * per page, what the parser and checkImage left out.
 */
#include "twx2/twx2_container.h"

#include "common/tests/log_capture.h"
#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include "twx2/pages_ahead.h"
#include "twx2/svg_parser.h"

#include <functional>
#include <variant>

#include <gtest/gtest.h>

namespace twx2_container_test {

using testfiles::makeZip;
using testfiles::svgImage;
using testfiles::svgPage;

// Reads an archive without a budget argument. When width and height are given, they are the
// reference size every page must match.
Twx2Container read(const testfiles::Entries& entries, std::optional<Length> width = std::nullopt,
                   std::optional<Length> height = std::nullopt)
{
    return Twx2Container::fromArchive(ZipArchive::decode(makeZip(entries)), width, height);
}

std::vector<std::string> names(const auto& records)
{
    // Filenames of the records in their order, for comparing how entries were sorted.
    std::vector<std::string> result;
    for (const auto& record : records)
        result.push_back(record.filename);
    return result;
}

// The reference size, equal to the svgPage default; the case "given reference matches" needs a
// default page to equal it.
const Length k960{LengthType::pt, Num(960)};
const Length k540{LengthType::pt, Num(540)};

TEST(Twx2ContainerTest, ClassifiesEntriesByNameInArchiveOrder)
{
    LogCapture log;
    const QByteArray png = testfiles::pngPicture(2, 2);
    // Only lower-case page_*.svg at the top level are pages, so Page_1.svg, page_1.SVG and
    // pages/page_1.svg are warned about, not read. Pictures may sit in directories but need a
    // lower-case .png. Any bgInfoPage_ name is kept, even a directory entry, with empty text.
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
    // Pages keep archive order, so page_10.svg comes before page_2.svg.
    EXPECT_EQ(names(container.pages), (std::vector<std::string>{"page_10.svg", "page_2.svg"}));
    EXPECT_EQ(names(container.images), (std::vector<std::string>{"bgInfoPage_1.png", "pictures/a.png"}));
    EXPECT_EQ(container.images.front().mimeType, "image/png");
    EXPECT_EQ(container.images.front().data, png);
    ASSERT_EQ(container.bgInfoPages.size(), 2u);
    // The text's bytes are read one to a character, so UTF-8 é (C3 A9) comes back as C3 83 C2 A9.
    // The debug log gives its size as the 5 bytes stored in the archive.
    EXPECT_EQ(container.bgInfoPages[0].text, "caf\xC3\x83\xC2\xA9");
    EXPECT_EQ(container.bgInfoPages[1], (Twx2BgInfoPage{"bgInfoPage_dir/", ""}));
    EXPECT_EQ(container.screenWidth, Num(960));
    EXPECT_EQ(container.screenHeight, Num(540));
    for (const char* name : {"Page_1.svg", "page_1.SVG", "image.PNG", "pages/page_1.svg", "other/"})
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", std::string("\"filename\":\"") + name)) << name;
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", "Directory was detected in the compressed file."));
    EXPECT_TRUE(log.contains("Twx2Convert.Debug", R"~("filename":"bgInfoPage_1.txt","size":"5 bytes")~"));
}

// Text the conversion never reads is not kept: a background-information page keeps its start,
// an id what its use needs (the background's prefix, the log), an href no more than shows that
// it names no picture. A file of a few hundred KB of such text would otherwise take gigabytes.
TEST(Twx2ContainerTest, TextIsKeptOnlyAsFarAsItIsUsed)
{
    LogCapture quiet;
    // Each long text is 4 MiB; the href starts with a.png's name and goes on past it.
    const std::string longText(4 * 1024 * 1024, 'x');
    const std::string longHref = "a.png" + std::string(4 * 1024 * 1024, 'y');
    const auto container =
        read({{"page_1.svg", svgPage(svgImage("background" + longText, "a.png") + svgImage("photo", longHref) +
                                     testfiles::rect(R"(id=")" + longText + R"(")"))},
              {"a.png", testfiles::pngPicture(2, 2)},
              {"bgInfoPage_1", QByteArray::fromStdString(longText)}});
    // Sizes compared: a failure does not print megabytes.
    ASSERT_EQ(container.bgInfoPages.size(), 1u);
    // Kept text is cut to kMaxKeptTextBytes and marked with "...", three bytes more.
    EXPECT_EQ(container.bgInfoPages[0].text.size(), Twx2Limits::kMaxKeptTextBytes + 3);
    EXPECT_TRUE(container.bgInfoPages[0].text.ends_with("x..."));
    const auto& children = container.pages.at(0).svg.children;
    ASSERT_EQ(children.size(), 3u);
    const auto& background = std::get<ImageElement>(children[0]);
    EXPECT_EQ(background.id.size(), Twx2Limits::kMaxKeptTextBytes + 3);
    EXPECT_TRUE(background.id.starts_with("background"));
    // The background's id is cut, but its href is short and kept whole, so it still finds a.png.
    EXPECT_EQ(background.href, "a.png");
    const std::string& href = std::get<ImageElement>(children[1]).href;
    // A long href is cut to one byte past the bound with no mark. That is enough to differ from
    // "a.png", and so it names no picture.
    EXPECT_EQ(href.size(), Twx2Limits::kMaxKeptTextBytes + 1);
    EXPECT_TRUE(longHref.starts_with(href));
    EXPECT_EQ(std::get<RectElement>(children[2]).id.size(), Twx2Limits::kMaxKeptTextBytes + 3);

    // An href that names no picture still leaves its image out.
    const auto checked = Twx2Container(container).checkImage();
    // Checking a copy drops the photo whose cut href matches no entry. That leaves the background
    // and the rect, and the photo is listed once for page_1.svg.
    EXPECT_EQ(checked.pages.at(0).svg.children.size(), 2u);
    EXPECT_EQ(checked.getSkipList().at("page_1.svg").size(), 1u);
}

TEST(Twx2ContainerTest, PagesMustShareTheReferenceSize)
{
    struct Case {
        std::string name;
        testfiles::Entries entries;
        std::optional<Length> width, height;
        bool accepted;
    };
    // With no reference given, the first page sets it, and later pages must equal it. Num keeps
    // 960.0 a real, which does not equal the integer 960. A given reference is checked against the
    // first page too.
    const Case cases[] = {
        {"first page sets the reference", {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("")}}, {}, {}, true},
        {"second page differs in height",
         {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("", "960pt", "720pt")}},
         {},
         {},
         false},
        {"real width does not match integer width",
         {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("", "960.0pt")}},
         {},
         {},
         false},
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
    // With no pages and no reference the screen size stays unset. A given reference is the screen
    // size even when there are no pages.
    const auto container = read({{"a.png", testfiles::pngPicture(1, 1)}});
    EXPECT_TRUE(container.pages.empty());
    EXPECT_EQ(container.screenWidth, std::nullopt);
    EXPECT_EQ(read({{"notes.txt", "x"}}, k960, k540).screenWidth, Num(960));
}

TEST(Twx2ContainerTest, RejectedPagesEndTheFileNamingThePage)
{
    LogCapture log;
    try {
        // A root that is not svg is rethrown as Twx2Exception prefixed with the page's name, and
        // an error naming the page is logged. Badly formed XML keeps its type, XmlParseError, with
        // the same prefix.
        read({{"page_1.svg", svgPage("")}, {"page_2.svg", "<html/>"}});
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "page_2.svg: Root element is not \"svg\".");
    }
    EXPECT_TRUE(log.contains("Twx2Convert.Error",
                             R"~({"message":"Failed while parsing SVG file.","data":{"filename":"page_2.svg"}})~"));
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
    // Reserving the full size once keeps the large repeats used below from growing the string step
    // by step.
    result.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// A page past the bounds of XML nodes or attributes is refused before it is parsed, naming it;
// at the bounds it is read.
TEST(Twx2ContainerTest, PagesOfTooMuchMarkupAreRefusedNamingThePage)
{
    struct Case {
        std::string children;
        std::string message; // empty: read
    };
    const std::string rectStart = "<rect x=\"1\" transform=\"matrix(1,0,0,1,0,0)\" ";
    // At attributesLeft the page holds exactly the bound. That is the root's xmlns, width and
    // height, the rect's x and transform, and one for each a="", so one more is refused.
    const std::size_t attributesLeft = Twx2Limits::kMaxXmlAttributesPerPage - 5; // root's three, rect's two
    // The root is a node, so nodesLeft groups bring the page to the bound. Comments count as nodes
    // too, and nodesLeft + 1 of either is refused.
    const std::size_t nodesLeft = Twx2Limits::kMaxXmlNodesPerPage - 1;
    const Case cases[] = {
        {rectStart + repeated("a=\"\" ", attributesLeft) + "/>", ""},
        {rectStart + repeated("a=\"\" ", attributesLeft + 1) + "/>",
         "page_1.svg: the page holds more than " + std::to_string(Twx2Limits::kMaxXmlAttributesPerPage) +
             " XML attributes"},
        {repeated("<g>", nodesLeft) + repeated("</g>", nodesLeft), ""},
        {repeated("<g>", nodesLeft + 1) + repeated("</g>", nodesLeft + 1),
         "page_1.svg: the page holds more than " + std::to_string(Twx2Limits::kMaxXmlNodesPerPage) + " XML nodes"},
        {repeated("<!---->", nodesLeft + 1),
         "page_1.svg: the page holds more than " + std::to_string(Twx2Limits::kMaxXmlNodesPerPage) + " XML nodes"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const std::string text =
            R"~(<svg xmlns="http://www.w3.org/2000/svg" width="960pt" height="540pt">)~" + c.children + "</svg>";
        try {
            // Twx2Page::fromString reads a single page, so the bounds are checked without an
            // archive. An accepted case passes only when no message is expected.
            Twx2Page::fromString("page_1.svg", text);
            EXPECT_EQ(c.message, "");
        } catch (const Twx2Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// The pages made large enough to be parsed ahead of their turn, several at once.
testfiles::Entries parsedAhead(testfiles::Entries entries)
{
    // A comment of kAheadBytes spaces is put before the </svg> of each smaller page, making it at
    // least kAheadBytes long and so parsed ahead. Pictures and pages already that large are left
    // as they are.
    const QByteArray padding = "<!--" + QByteArray(PagesAhead::kAheadBytes, ' ') + "-->";
    for (auto& [name, bytes] : entries) {
        if (name.starts_with("page_") && bytes.size() < static_cast<qsizetype>(PagesAhead::kAheadBytes))
            bytes.replace("</svg>", padding + "</svg>");
    }
    return entries;
}

// The bounds hold for all files of a presentation: each case starts from a budget that earlier
// files have used up to a little below the bound, and a small file passes it. Pages parsed
// ahead, each against what the file began with, are charged in their turn as the others are.
TEST(Twx2ContainerTest, FilesPastWhatThePresentationHasLeftAreRejectedNamingTheCause)
{
    // Each case's usedBefore sets one counter close to its bound, and the small files then cross
    // it at the named entry. For example, 999 pages plus two, kMaxElements − 2 plus one rect and
    // then two, and kMaxPoints − 5 plus three points and three more.
    const std::string rect = testfiles::rect();
    // A polyline of `points` pairs, with the round cap and join it needs to be read.
    const auto polyline = [](size_t points) {
        return R"~(<polyline stroke-linecap="round" stroke-linejoin="round" transform="matrix(1,0,0,1,0,0)" points=")~" +
               repeated("1,2 ", points) + "\"/>";
    };
    const QByteArray tiny = testfiles::pngPicture(1, 1);
    struct Case {
        const char* name;
        std::function<void(Twx2Budget&)> usedBefore;
        testfiles::Entries entries;
        std::string message;
    };
    // For the decoded pictures, a 10,000 by 10,000 picture at four bytes a pixel (the rate that
    // 64×64×4 confirms below) is 400,000,000 bytes, one more than the 399,999,999 left. The
    // slides' budget leaves room for exactly one page of one rect, so page_2.svg crosses it.
    const Case cases[] = {
        {"pages",
         [](Twx2Budget& b) { b.pages = Twx2Limits::kMaxPages - 1; },
         {{"page_1.svg", svgPage("")}, {"page_2.svg", svgPage("")}},
         "page_2.svg: the files of the presentation hold more than 1000 pages"},
        {"pictures",
         [](Twx2Budget& b) { b.pictures = Twx2Limits::kMaxPictures - 1; },
         {{"a.png", tiny}, {"b.png", tiny}},
         "b.png: the files of the presentation hold more than 2000 pictures"},
        {"elements of a page",
         [](Twx2Budget&) {},
         {{"page_1.svg", svgPage(repeated(rect, 10'001))}},
         "page_1.svg: the page holds more than 10000 elements"},
        {"elements",
         [](Twx2Budget& b) { b.elements = Twx2Limits::kMaxElements - 2; },
         {{"page_1.svg", svgPage(rect)}, {"page_2.svg", svgPage(rect + rect)}},
         "page_2.svg: the files of the presentation hold more than 41000 elements"},
        {"points",
         [](Twx2Budget& b) { b.points = Twx2Limits::kMaxPoints - 5; },
         {{"page_1.svg", svgPage(polyline(3))}, {"page_2.svg", svgPage(polyline(3))}},
         "page_2.svg: the files of the presentation hold more than 500000 points"},
        {"bytes of slides",
         [](Twx2Budget& b) { b.engineBytes = Twx2Limits::kMaxEngineBytes - Twx2Limits::pageEngineBytes(1, 0, 0) - 1; },
         {{"page_1.svg", svgPage(rect)}, {"page_2.svg", svgPage(rect)}},
         "page_2.svg: the files of the presentation hold more than " + std::to_string(Twx2Limits::kMaxEngineBytes) +
             " bytes of slides"},
        {"bytes of a page",
         [](Twx2Budget&) {},
         {{"page_1.svg", svgPage("<!--" + std::string(16 * 1024 * 1024, 'x') + "-->")}},
         "page_1.svg: the page is larger than 16777216 bytes"},
        {"bytes of the decoded pictures",
         [](Twx2Budget& b) { b.pictureBytes = Twx2Limits::kMaxPictureBytes - 399'999'999; },
         {{"a.png", testfiles::pngHeaderOnly(10'000, 10'000)}},
         "a.png: the files of the presentation hold more than 2147483648 bytes of decoded pictures"},
    };
    // Every case runs as written and again with its pages padded to be parsed ahead, and must fail
    // at the same entry with the same message either way.
    for (const bool ahead : {false, true}) {
        for (const auto& c : cases) {
            LogCapture quiet;
            Twx2Budget budget;
            c.usedBefore(budget);
            const testfiles::Entries entries = ahead ? parsedAhead(c.entries) : c.entries;
            try {
                // The budget is passed in, so the file starts from what earlier files used.
                Twx2Container::fromArchive(ZipArchive::decode(makeZip(entries)), std::nullopt, std::nullopt, budget);
                ADD_FAILURE() << c.name << ": no exception, ahead " << ahead;
            } catch (const Twx2Exception& e) {
                EXPECT_EQ(e.what(), c.message) << c.name << ", ahead " << ahead;
            }
        }
    }
}

// Large pages parsed ahead come out in the archive's order, each charged in its turn; a file's
// first failing page is the one named, whichever failed first.
TEST(Twx2ContainerTest, PagesParsedAheadAreTakenInTheirTurn)
{
    testfiles::Entries entries;
    // Page n holds n rects, and a.png sits between page_5 and page_6, at archive index 5.
    for (int page = 1; page <= 9; ++page) {
        entries.push_back({"page_" + std::to_string(page) + ".svg", svgPage(repeated(testfiles::rect(), page))});
        if (page == 5)
            entries.push_back({"a.png", testfiles::pngPicture(2, 2)});
    }
    Twx2Budget budget;
    const ZipArchive archive = ZipArchive::decode(makeZip(parsedAhead(entries)));
    {
        // holds takes an archive index: 0 is page_1.svg, 8 is page_8.svg, and 5 is the picture.
        PagesAhead ahead(archive, Twx2Limits::kMaxKeptTextBytes, budget);
        EXPECT_TRUE(ahead.holds(0) && ahead.holds(8)) << "large pages are parsed ahead";
        EXPECT_FALSE(ahead.holds(5)) << "a picture is not";
    }
    // Without padding the same pages are small, and none is held ahead.
    EXPECT_FALSE(PagesAhead(ZipArchive::decode(makeZip(entries)), Twx2Limits::kMaxKeptTextBytes, budget).holds(0))
        << "a small page is parsed in its turn";
    const Twx2Container container = Twx2Container::fromArchive(archive, std::nullopt, std::nullopt, budget);
    ASSERT_EQ(container.pages.size(), 9u);
    for (std::size_t page = 0; page < container.pages.size(); ++page) {
        EXPECT_EQ(container.pages[page].filename, "page_" + std::to_string(page + 1) + ".svg");
        EXPECT_EQ(container.pages[page].svg.children.size(), page + 1);
    }
    // 1 + 2 + … + 9 gives 45 elements over 9 pages. Each page is charged once, though PagesAhead
    // was also built twice with this budget.
    EXPECT_EQ(budget.elements, 45u);
    EXPECT_EQ(budget.pages, 9u);

    LogCapture quiet;
    // Index 2 is page_3.svg, now not well formed, and index 7 is page_7.svg, a large root that is
    // not svg and is parsed ahead. The read still fails with page_3.svg's error, the earlier page
    // in the archive.
    entries[2].second = "<svg><rect></svg>";
    entries[7].second = "<html><!--" + QByteArray(PagesAhead::kAheadBytes, ' ') + "--></html>";
    try {
        read(parsedAhead(entries));
        FAIL() << "no exception";
    } catch (const XmlParseError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("page_3.svg: ")) << e.what();
    }
}

// The engine is charged for each element that becomes a slide's, more for a polygon and on a
// page crowded with them, for each point of its polylines and polygons, and for each element of
// a file past those written lightly; left-out elements cost it nothing.
TEST(Twx2ContainerTest, EachPageIsChargedWhatTheEngineHoldsOfIt)
{
    using Twx2Limits::kEngineBytesPerCrowdingElement;
    using Twx2Limits::kEngineBytesPerElement;
    using Twx2Limits::kEngineBytesPerHeavyFileElement;
    using Twx2Limits::kEngineBytesPerPoint;
    using Twx2Limits::kEngineBytesPerPolygon;
    using Twx2Limits::kFileElementsWrittenLightly;
    const std::string rect = testfiles::rect();
    // A filled triangle of three points; the stroke below has four, seven points in all.
    const std::string triangle =
        R"~(<polygon points="1,1 3,1 2,2" fill="rgb(10%, 50%, 90%)" transform="matrix(1,0,0,1,0,0)"/>)~";
    const std::string stroke =
        R"~(<polyline points="1,1 2,2 3,3 4,4" stroke="rgb(20%, 30%, 40%)" stroke-width="4" )~"
        R"~(stroke-linecap="round" stroke-linejoin="round" fill="none" transform="matrix(1,0,0,1,0,0)"/>)~";
    // `pages` pages of 1,000 rectangles, then one of `last`.
    const auto pagesOf1000 = [&](std::size_t pages, const std::string& last) {
        // Pages of 1,000 rects each, then one page of `last`, all in one file.
        testfiles::Entries entries;
        for (std::size_t page = 1; page <= pages; ++page)
            entries.push_back({"page_" + std::to_string(page) + ".svg", svgPage(repeated(rect, 1'000))});
        entries.push_back({"page_" + std::to_string(pages + 1) + ".svg", svgPage(last)});
        return entries;
    };
    struct Case {
        const char* name;
        testfiles::Entries entries;
        std::uint64_t charged;
    };
    // A rect costs kEngineBytesPerElement, and a page of 1,200 adds crowding for the 200 past
    // 1,000. The triangle costs kEngineBytesPerPolygon in place of the element charge, the
    // polyline costs the element charge, and both pay for their 3 + 4 points; the left-out group
    // and text add nothing. A file of kFileElementsWrittenLightly rects plus 300 pays the heavy
    // charge on those 300. One page of that many plus 1,000 pays crowding on
    // kFileElementsWrittenLightly and no heavy charge.
    const Case cases[] = {
        {"pages of 1,000",
         {{"page_1.svg", svgPage(repeated(rect, 1'000))}, {"page_2.svg", svgPage(repeated(rect, 200))}},
         1'200 * kEngineBytesPerElement},
        {"one page crowded past 1,000",
         {{"page_1.svg", svgPage(repeated(rect, 1'200))}},
         1'200 * kEngineBytesPerElement + 200 * kEngineBytesPerCrowdingElement},
        {"polygons and points",
         {{"page_1.svg", svgPage(triangle + stroke)}},
         kEngineBytesPerPolygon + kEngineBytesPerElement + 7 * kEngineBytesPerPoint},
        {"left out", {{"page_1.svg", svgPage(rect + "<g/><text>x</text>")}}, kEngineBytesPerElement},
        {"a heavy file, past those written lightly on its last page",
         pagesOf1000(kFileElementsWrittenLightly / 1'000, repeated(rect, 300)),
         (kFileElementsWrittenLightly + 300) * kEngineBytesPerElement + 300 * kEngineBytesPerHeavyFileElement},
        {"one crowded page, charged its crowding and not as a heavy file",
         {{"page_1.svg", svgPage(repeated(rect, kFileElementsWrittenLightly + 1'000))}},
         (kFileElementsWrittenLightly + 1'000) * kEngineBytesPerElement +
             kFileElementsWrittenLightly * kEngineBytesPerCrowdingElement},
    };
    for (const Case& c : cases) {
        LogCapture quiet;
        Twx2Budget budget;
        // A fresh budget for each case, so the charge read after it is this file's alone.
        Twx2Container::fromArchive(ZipArchive::decode(makeZip(c.entries)), std::nullopt, std::nullopt, budget);
        EXPECT_EQ(budget.engineBytes, c.charged) << c.name;
    }

    // What writing costs past the light share is each file's own: files under it, however many
    // share the presentation, are charged their pages alone.
    LogCapture quiet;
    Twx2Budget budget;
    // Each file holds exactly kFileElementsWrittenLightly rects, none past the light share. Two
    // such files sharing the budget pay per element only, since the heavy charge counts within a
    // file.
    const QByteArray atTheShare = makeZip(pagesOf1000(kFileElementsWrittenLightly / 1'000 - 1, repeated(rect, 1'000)));
    for (int file = 0; file < 2; ++file)
        Twx2Container::fromArchive(ZipArchive::decode(atTheShare), std::nullopt, std::nullopt, budget);
    EXPECT_EQ(budget.engineBytes, 2 * kFileElementsWrittenLightly * kEngineBytesPerElement);
}

// A page of a million points is refused once the reader passes the bound: the points beyond it
// are never read (nor logged, which in builds with the verbose log on cost more than the rest).
TEST(Twx2ContainerTest, PointsPastTheBoundAreNotRead)
{
    // A million "1,2 " pairs, far past kMaxPoints.
    const std::string points = repeated("1,2 ", 1'000'000);
    LogCapture log;
    SvgParser parser;
    const std::string page = svgPage(R"~(<polyline stroke-linecap="round" stroke-linejoin="round" )~"
                                     R"~(transform="matrix(1,0,0,1,0,0)" points=")~" +
                                     points + "\"/>")
                                 .toStdString();
    EXPECT_THROW(parser.parse(page), Twx2Exception);
    // pointsRead stops at the bound, so reading ends there instead of at the last point.
    EXPECT_EQ(parser.pointsRead(), Twx2Limits::kMaxPoints);
    EXPECT_FALSE(log.contains("Twx2Convert.Verbose", "polyline"));
}

TEST(Twx2ContainerTest, EachShownPictureIsChargedOncePerPresentation)
{
    // However many elements and files show a picture, the presentation holds it once.
    const QByteArray picture = testfiles::pngPicture(64, 64);
    // page_1 shows a.png from 1,000 images, and page_2 shows b.png, which has the same bytes.
    const std::string page = svgPage(repeated(svgImage("i", "a.png"), 1'000)).toStdString();
    LogCapture quiet;
    Twx2Budget budget;
    // Twenty files go through one budget, each checked with checkImage(budget), which charges the
    // shown pictures.
    for (int file = 0; file < 20; ++file) {
        Twx2Container::fromArchive(ZipArchive::decode(makeZip({{"page_1.svg", QByteArray::fromStdString(page)},
                                                               {"page_2.svg", svgPage(svgImage("i", "b.png"))},
                                                               {"a.png", picture},
                                                               {"b.png", picture}})),
                                   std::nullopt, std::nullopt, budget)
            .checkImage(budget);
    }
    // The shown-picture bytes come to one copy of the picture, since equal data is counted once
    // however many names, elements and files show it. The decoded pixels, 64×64 at four bytes, are
    // likewise counted once.
    EXPECT_EQ(budget.shownPictureBytes, static_cast<std::uint64_t>(picture.size()));
    EXPECT_EQ(budget.pictureBytes, 64u * 64u * 4u);

    const QByteArray other = testfiles::pngPicture(65, 64);
    // This leaves one byte less than other's size, so showing it crosses the bound by one. other
    // differs in width, so it is not the picture already counted.
    budget.shownPictureBytes = Twx2Limits::kMaxShownPictureBytes - other.size() + 1;
    try {
        // The refusal comes from checkImage and names the page that shows the picture.
        read({{"page_1.svg", svgPage(svgImage("i", "a.png"))}, {"a.png", other}}).checkImage(budget);
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(),
                     "page_1.svg: the files of the presentation hold more than 134217728 bytes of shown pictures");
    }
}

// Whether a picture decodes is checked apart (PictureChecks); the reader only needs its size.
TEST(Twx2ContainerTest, PicturesWithoutASizeOfTheirTypeAreLeftOutWithTheirElements)
{
    LogCapture log;
    // text.png holds bytes that are not a PNG, and it is left out of images together with the
    // element showing it. header.png has only a header, which gives the reader its size, and is
    // kept.
    const auto container = read({{"page_1.svg", svgPage(svgImage("a", "text.png") + svgImage("b", "header.png"))},
                                 {"text.png", "not a picture"},
                                 {"header.png", testfiles::pngHeaderOnly(4, 4)}})
                               .checkImage();
    EXPECT_EQ(names(container.images), (std::vector<std::string>{"header.png"}));
    ASSERT_EQ(container.pages[0].svg.children.size(), 1u);
    EXPECT_EQ(container.getSkipList().at("page_1.svg").size(), 1u);
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", R"~("filename":"text.png")~"));
}

TEST(Twx2ContainerTest, CheckImageRemovesImagesWithoutPictureAndListsThem)
{
    LogCapture log;
    // i1 and i3 name entries absent from the archive, i2 names a.png, and the path is left out by
    // the parser.
    const std::string page1 =
        svgImage("i1", "missing.png") + svgImage("i2", "a.png") + svgImage("i3", "gone.png") + R"~(<path d="M0 0"/>)~";
    const auto container = read({{"page_1.svg", svgPage(page1)},
                                 {"page_2.svg", svgPage(svgImage("i4", "a.png"))},
                                 {"a.png", testfiles::pngPicture(1, 1)}})
                               .checkImage();
    // Only i2 remains on page_1. page_2's i4 also names a.png, so page_2 has nothing to list and
    // the skip list holds one page.
    ASSERT_EQ(container.pages[0].svg.children.size(), 1u);
    EXPECT_EQ(std::get<ImageElement>(container.pages[0].svg.children[0]).id, "i2");
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", R"~("data":{"id":"i1","href":"missing.png"})~"));

    const auto skipList = container.getSkipList();
    ASSERT_EQ(skipList.size(), 1u);
    const auto& skipped = skipList.at("page_1.svg");
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_NE(skipped[0].find("<path"), std::string::npos); // left out by the parser first
    // The images checkImage drops follow the parser's entries, in the order of their elements.
    EXPECT_NE(skipped[1].find("missing.png"), std::string::npos);
    EXPECT_NE(skipped[2].find("gone.png"), std::string::npos);
}

TEST(Twx2ContainerTest, TwoEqualMissingImagesAreBothListed)
{
    // Two images identical in markup are both dropped and both listed; the skip list does not
    // merge equal entries.
    const std::string twice = svgImage("same", "missing.png") + svgImage("same", "missing.png");
    const auto container = read({{"page_1.svg", svgPage(twice)}}).checkImage();
    EXPECT_TRUE(container.pages[0].svg.children.empty());
    EXPECT_EQ(container.getSkipList().at("page_1.svg").size(), 2u);
}

} // namespace twx2_container_test

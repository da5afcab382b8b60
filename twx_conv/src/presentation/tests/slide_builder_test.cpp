/*
 * Tests that SlideBuilder turns parsed SVG pages into pptxgenjs slides: each case writes SVG
 * children into a test page, parses it with SvgParser, wraps the page in a container, and converts
 * it with toSlide, toPresentation or toObject. Lengths arrive in points and come out in inches, so
 * expectations are written in points and multiplied by kPt. A PictureUris value can be passed
 * through several toSlide calls so the pictures of one presentation are looked up together.
 * LogCapture lets tests check the warnings logged for left-out objects and backgrounds.
 */
#include "presentation/slide_builder.h"

#include "twx_conv/exceptions.h"
#include "common/json_text.h"
#include "common/tests/log_capture.h"
#include "twx2/svg_parser.h"
#include "test_twx2_files.h"

#include <QImage>

#include <gtest/gtest.h>

namespace slide_builder_test {

// Renders the children into a test SVG page of the given width and parses it; the width sets the
// slide width, so the default 960pt becomes 13.333 inches.
Twx2Page page(const std::string& filename, const std::string& children, const std::string& width = "960pt")
{
    return {filename, SvgParser().parse(testfiles::svgPage(children, width).toStdString())};
}

// The last two values are the screen size, 1920 by 1080, which limits background cut-outs; the
// third member is left empty.
Twx2Container container(std::vector<Twx2Page> pages, std::vector<Twx2Image> images = {})
{
    return {std::move(pages), std::move(images), {}, Num(1920), Num(1080)};
}

// Throws unless exactly one object comes out, so a dropped or split element fails the test instead
// of letting it read the wrong object.
PptxgenjsObject onlyObject(const std::string& child)
{
    const auto slide = SlideBuilder::toSlide(container({}), page("page_1.svg", child));
    if (slide.objects.size() != 1)
        throw std::runtime_error("expected one object from " + child);
    return slide.objects.front();
}

// std::get throws bad_variant_access when the slide object is of another kind, which fails the
// test.
template <typename T>
T objectOf(const std::string& child)
{
    return std::get<T>(onlyObject(child));
}

// One point in inches: 72pt is 1.0.
constexpr double kPt = 1.0 / 72;

// x 72pt and y 144pt become 1.0 and 2.0 inches; the page's 960pt becomes 13.333 inches wide, and
// the identity matrix still gives a rotate of -0.0.
TEST(SlideBuilderTest, RectangleWithIdentityMatrixGivesTheDocumentedJson)
{
    const auto presentation = SlideBuilder::toPresentation(std::vector{container(
        {page("page_1.svg", R"~(<rect x="72" y="144" width="144" height="72" transform="matrix(1,0,0,1,0,0)"/>)~")})});
    EXPECT_EQ(toCompactJson(presentation.toJson()),
              R"~({"slides":[{"width":13.333333333333334,"height":7.5,"background":null,"objects":[)~"
              R"~({"type":"rectangle","x":1.0,"y":2.0,"w":2.0,"h":1.0,"rotate":-0.0,)~"
              R"~("line":{"beginArrowType":"none","color":"000000","dashType":"solid","endArrowType":"none",)~"
              R"~("transparency":0.0,"width":0.0,"lineCapType":"flat","lineJoinType":"miter"},"fill":null}]}],)~"
              R"~("options":{"title":"","subject":"","author":"","revision":"","company":""}})~");
}

// Example: matrix(0,1,-1,0,0,0) maps (x, y) to (-y, x), so the centre (20, 20) moves to (-20, 20);
// a 20 by 20 box centred there starts at (-30, 10) and turns 90 degrees. Scale 2 moves the centre
// to (40, 40), doubles the box to 40 by 40 at (20, 20) and the stroke to 6.
TEST(SlideBuilderTest, MatrixGivesScaleRotationAndCentredBox)
{
    struct Case {
        const char* matrix;
        double rotate;
        PptxgenjsObjectBox box; // in points, before the inch conversion
        double lineWidth;
    };
    // The rect is (10, 10, 20, 20) with stroke width 3, centre (20, 20).
    const Case cases[] = {
        {"0,1,-1,0,0,0", 90.0, {-30, 10, 20, 20, Num()}, 3.0},   {"0,-1,1,0,0,0", -90.0, {10, -30, 20, 20, Num()}, 3.0},
        {"-1,0,0,1,0,0", -180.0, {-30, 10, 20, 20, Num()}, 3.0}, {"2,0,0,2,0,0", -0.0, {20, 20, 40, 40, Num()}, 6.0},
        {"1,0,0,1,5,-5", -0.0, {15, 5, 20, 20, Num()}, 3.0},
    };
    for (const auto& c : cases) {
        const auto rect = objectOf<PptxgenjsObjectRect>(
            std::string(R"~(<rect x="10" y="10" width="20" height="20" stroke-width="3" transform="matrix()~") +
            c.matrix + ")\"/>");
        EXPECT_EQ(rect.box.rotate, Num(c.rotate)) << c.matrix;
        // -0.0 and 0.0 compare equal as doubles, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(rect.box.rotate.toDouble()), std::signbit(c.rotate)) << c.matrix;
        EXPECT_NEAR(rect.box.x, c.box.x * kPt, 1e-12) << c.matrix;
        EXPECT_NEAR(rect.box.y, c.box.y * kPt, 1e-12) << c.matrix;
        EXPECT_NEAR(rect.box.w, c.box.w * kPt, 1e-12) << c.matrix;
        EXPECT_NEAR(rect.box.h, c.box.h * kPt, 1e-12) << c.matrix;
        EXPECT_EQ(rect.line.width, Num(c.lineWidth)) << c.matrix;
    }
}

// The box is the bounding box of both ends, 20 to 100 by 50 to 80. flipH is set when the line runs
// right to left (x1 100 > x2 20), flipV when it runs bottom to top (y1 80 > y2 50).
TEST(SlideBuilderTest, LineBoxAndFlipsComeFromTheEndPoints)
{
    struct Case {
        const char* ends;
        PptxgenjsObjectBox box;
        bool flipH, flipV;
    };
    const Case cases[] = {
        {R"~(x1="100" y1="50" x2="20" y2="80")~", {20, 50, 80, 30, Num()}, true, false},
        {R"~(x1="20" y1="80" x2="100" y2="50")~", {20, 50, 80, 30, Num()}, false, true},
        {R"~(x1="20" y1="50" x2="100" y2="80")~", {20, 50, 80, 30, Num()}, false, false},
    };
    for (const auto& c : cases) {
        const auto line = objectOf<PptxgenjsObjectLine>(
            std::string("<line ") + c.ends + R"~( stroke-linecap="round" transform="matrix(1,0,0,1,0,0)"/>)~");
        EXPECT_DOUBLE_EQ(line.box.x, c.box.x * kPt) << c.ends;
        EXPECT_DOUBLE_EQ(line.box.y, c.box.y * kPt) << c.ends;
        EXPECT_DOUBLE_EQ(line.box.w, c.box.w * kPt) << c.ends;
        EXPECT_DOUBLE_EQ(line.box.h, c.box.h * kPt) << c.ends;
        EXPECT_EQ(line.flipH, c.flipH) << c.ends;
        EXPECT_EQ(line.flipV, c.flipV) << c.ends;
        EXPECT_EQ(line.line.lineCapType, LineCapType::round);
    }
}

// Points are moved so the box's corner (10, 10) is the origin: (50,10) becomes (40, 0), which is
// 40/72 inch; three points give a triangle.
TEST(SlideBuilderTest, PolygonPointsBecomeRelativeToTheirBox)
{
    const auto polygon =
        objectOf<PptxgenjsObjectTriangle>(R"~(<polygon points="10,10 50,10 30,40" transform="matrix(1,0,0,1,0,0)"/>)~");
    EXPECT_DOUBLE_EQ(polygon.box.x, 10 * kPt);
    EXPECT_DOUBLE_EQ(polygon.box.y, 10 * kPt);
    EXPECT_DOUBLE_EQ(polygon.box.w, 40 * kPt);
    EXPECT_DOUBLE_EQ(polygon.box.h, 30 * kPt);
    EXPECT_EQ(polygon.points, (std::vector<PptxgenjsPoint>{{0, 0}, {40.0 / 72, 0}, {20.0 / 72, 30.0 / 72}}));

    // Two points give a freeform; the matrix both rotates and scales by 2, and only the scale
    // reaches the points, so (10,5) becomes (20,10) points.
    const auto scaled = objectOf<PptxgenjsObjectFreeform>(
        R"~(<polyline points="0,0 10,5" stroke-linecap="round" stroke-linejoin="round" transform="matrix(0,2,-2,0,0,0)"/>)~");
    EXPECT_EQ(scaled.points, (std::vector<PptxgenjsPoint>{{0, 0}, {20.0 / 72, 10.0 / 72}})); // scaled, not rotated
    EXPECT_EQ(scaled.line.lineJoinType, LineJoinType::round);

    // A polygon with no points, converted directly with an empty container, gives an all-zero box
    // with rotate -0.0 and no points.
    PolygonElement noPoints;
    noPoints.transform = TransformAttribute::fromString("matrix(1,0,0,1,0,0)");
    PictureUris pictures;
    const auto empty = std::get<PptxgenjsObjectTriangle>(SlideBuilder::toObject(Twx2Container{}, noPoints, pictures));
    EXPECT_EQ(empty.box, (PptxgenjsObjectBox{0, 0, 0, 0, Num(-0.0)}));
    EXPECT_TRUE(empty.points.empty());
}

// The pictures of one presentation are looked up across its files while the list of files
// grows: a file that takes the place another file was moved away from shows its own pictures.
TEST(SlideBuilderTest, PicturesAreThoseOfTheirOwnFileWhenFilesMove)
{
    const std::string photo =
        R"~(<image id="photo" x="0" y="0" width="8" height="8" xlink:href="p.png" transform="matrix(1,0,0,1,0,0)"/>)~";
    const auto withPicture = [&](const QByteArray& png) {
        return container({page("page_1.svg", photo)}, {Twx2Image{"p.png", "image/png", png}});
    };
    const QByteArray first = testfiles::pngPicture(2, 2);
    const QByteArray second = testfiles::pngPicture(3, 3);
    // The same PictureUris is used for every slide, as within one presentation.
    PictureUris pictures;
    std::optional<Twx2Container> place;
    place.emplace(withPicture(first));
    const auto firstSlide = SlideBuilder::toSlide(*place, place->pages.front(), pictures);
    // Emplacing into the same optional reuses its storage, so the second container sits where the
    // first one was.
    const Twx2Container moved = std::move(*place);
    place.emplace(withPicture(second));
    const auto secondSlide = SlideBuilder::toSlide(*place, place->pages.front(), pictures);

    EXPECT_EQ(std::get<PptxgenjsObjectImage>(firstSlide.objects.at(0)).data.bytes(), first);
    EXPECT_EQ(std::get<PptxgenjsObjectImage>(secondSlide.objects.at(0)).data.bytes(), second);
    // The moved-out container still converts with the shared pictures and gives its one image.
    EXPECT_EQ(SlideBuilder::toSlide(moved, moved.pages.front(), pictures).objects.size(), 1u);
}

// The box is the centre minus the radii: 50 - 10 = 40 and 60 - 5 = 55, with width 2 × 10 and
// height 2 × 5.
TEST(SlideBuilderTest, EllipseBoxSurroundsTheRadii)
{
    const auto oval =
        objectOf<PptxgenjsObjectOval>(R"~(<ellipse cx="50" cy="60" rx="10" ry="5" transform="matrix(1,0,0,1,0,0)"/>)~");
    EXPECT_DOUBLE_EQ(oval.box.x, 40 * kPt);
    EXPECT_DOUBLE_EQ(oval.box.y, 55 * kPt);
    EXPECT_DOUBLE_EQ(oval.box.w, 20 * kPt);
    EXPECT_DOUBLE_EQ(oval.box.h, 10 * kPt);
}

// Transparency is (1 - opacity) × 100: fill-opacity 0.5 gives 50, opacity 0.55 gives
// 44.99999999999999 on fill and line, and stroke-opacity 2 gives -100. rgb(100%,0%,50%) gives
// ff007f, and inherit leaves the cap flat.
TEST(SlideBuilderTest, ColoursTransparencyAndLineEnds)
{
    struct Case {
        std::string attributes;
        std::optional<ShapeFillProps> fill;
        Num lineTransparency;
        LineCapType cap;
    };
    const Case cases[] = {
        {"", std::nullopt, Num(0.0), LineCapType::flat},
        {R"~(fill="rgb(100%,0%,50%)" fill-opacity="0.5")~", ShapeFillProps{"ff007f", Num(50.0), "solid"}, Num(0.0),
         LineCapType::flat},
        {R"~(fill="rgb(0%,0%,0%)" opacity="0.55" stroke-linecap="square")~",
         ShapeFillProps{"000000", Num(44.99999999999999), "solid"}, Num(44.99999999999999), LineCapType::square},
        {R"~(fill="none" fill-opacity="1" stroke-opacity="1" opacity="1" stroke-linecap="inherit")~", std::nullopt,
         Num(0), LineCapType::flat},
        {R"~(stroke-opacity="2")~", std::nullopt, Num(-100.0), LineCapType::flat},
    };
    for (const auto& c : cases) {
        const auto rect = objectOf<PptxgenjsObjectRect>(testfiles::rect(c.attributes));
        EXPECT_EQ(rect.fill, c.fill) << c.attributes;
        EXPECT_EQ(rect.line.transparency, c.lineTransparency) << c.attributes;
        EXPECT_EQ(rect.line.lineCapType, c.cap) << c.attributes;
    }
}

// Numbered pages come first in numeric order (1, 2, 10, then 011 as 11), then unnumbered ones by
// name (page_, page_a, page_b); the second container's pages follow all of the first's.
TEST(SlideBuilderTest, PagesAreSortedByNumberWithinEachContainer)
{
    // Each page is told apart by its width.
    const auto first =
        container({page("page_2.svg", "", "200pt"), page("page_b.svg", "", "900pt"), page("page_10.svg", "", "1000pt"),
                   page("page_a.svg", "", "800pt"), page("page_1.svg", "", "100pt"), page("page_011.svg", "", "1100pt"),
                   page("page_.svg", "", "700pt")});
    const auto second = container({page("page_0.svg", "", "300pt")});
    const auto presentation = SlideBuilder::toPresentation(std::vector{first, second});
    std::vector<double> widths;
    // Multiplying the inch width by 72 gets back each page's point width.
    for (const auto& slide : presentation.slides)
        widths.push_back(slide.width * 72);
    EXPECT_EQ(widths, (std::vector<double>{100, 200, 1000, 1100, 700, 800, 900, 300}));
}

// far, wide, negative, shrunk and spike are left out, each with a warning naming the page and id;
// thick stays with its line width clamped to 1584, and kept stays at its negative x.
TEST(SlideBuilderTest, ObjectsOutsideTheFormatsRangesAreLeftOutAndSizesClamped)
{
    LogCapture log;
    const std::string identity = R"~( transform="matrix(1,0,0,1,0,0)")~";
    const std::string children =
        R"~(<rect id="far" x="1e98" width="1" height="1")~" + identity + "/>" // offset past the range
        + R"~(<rect id="wide" width="3e18" height="1")~" + identity + "/>"    // extent past the range
        + R"~(<rect id="negative" width="-10" height="5")~" + identity + "/>" // negative extent
        + R"~(<ellipse id="shrunk" rx="-1" ry="1")~" + identity + "/>"        // negative extent
        + R"~(<polygon id="spike" points="0,0 1,1e99")~" + identity + "/>"    // point past the range
        + R"~(<rect id="thick" width="1" height="1" stroke-width="5000")~" + identity + "/>" +
        R"~(<rect id="kept" x="-100" width="1" height="1")~" + identity + "/>";
    const auto slide = SlideBuilder::toSlide(container({}), page("page_1.svg", children));
    ASSERT_EQ(slide.objects.size(), 2u);
    EXPECT_EQ(std::get<PptxgenjsObjectRect>(slide.objects[0]).line.width, Num(1584));
    EXPECT_DOUBLE_EQ(std::get<PptxgenjsObjectRect>(slide.objects[1]).box.x, -100 * kPt);
    for (const char* id : {"far", "wide", "negative", "shrunk", "spike"})
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", std::string(R"~({"page":"page_1.svg","id":")~") + id + "\""))
            << id;

    // A slide side is 1 to 56 inches.
    EXPECT_DOUBLE_EQ(SlideBuilder::toSlide(container({}), page("page_1.svg", "", "10pt")).width, 1.0);
    // 1e4pt would be about 139 inches, so the width is clamped to 56, while 10pt is raised to 1
    // inch; 1e3pt lies inside and stays 1000/72.
    EXPECT_DOUBLE_EQ(SlideBuilder::toSlide(container({}), page("page_1.svg", "", "1e4pt")).width, 56.0);
    EXPECT_DOUBLE_EQ(SlideBuilder::toSlide(container({}), page("page_1.svg", "", "1e3pt")).width, 1000.0 / 72);
}

// A 10 by 10 image with the given id, href and position under an identity matrix.
std::string image(const std::string& id, const std::string& href, const std::string& position = R"~(x="0" y="0")~")
{
    return R"~(<image id=")~" + id + R"~(" xlink:href=")~" + href + "\" " + position +
           R"~( width="10" height="10" transform="matrix(1,0,0,1,0,0)"/>)~";
}

// Checks for the PNG data URI prefix and decodes the rest from base64; bytes that do not decode
// give a null QImage.
QImage decodeDataUri(const std::string& uri)
{
    const std::string prefix = "data:image/png;base64,";
    EXPECT_EQ(uri.substr(0, prefix.size()), prefix);
    return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(uri.substr(prefix.size()))), "PNG");
}

// Of backgroundA, background2 and bg, only backgroundA becomes the background; the other two stay
// as ordinary images, and an id bg alone gives no background.
TEST(SlideBuilderTest, OnlyTheFirstBackgroundImageBecomesTheBackground)
{
    const QByteArray png = testfiles::pngPicture(4, 4);
    const Twx2Image picture{"bg.png", "image/png", png};
    const auto build = [&](const std::string& children) {
        return SlideBuilder::toSlide(container({}, {picture}), page("page_1.svg", children));
    };

    const auto slide = build(image("backgroundA", "bg.png") + image("background2", "bg.png") + image("bg", "bg.png"));
    EXPECT_TRUE(slide.background);
    ASSERT_EQ(slide.objects.size(), 2u);
    const auto& object = std::get<PptxgenjsObjectImage>(slide.objects[0]);
    EXPECT_EQ(object.data, "data:image/png;base64," + png.toBase64().toStdString()); // stored bytes, not re-encoded
    EXPECT_EQ(object.transparency, Num(0));

    EXPECT_FALSE(build(image("bg", "bg.png")).background);
}

// The picture is cut at its position negated, (-12.7, 30.2): the left edge clamps to 0 and the top
// becomes 30. The cut is at most the 1920 by 1080 screen, or what is left of the picture: 500 - 30
// = 470.
TEST(SlideBuilderTest, BackgroundIsCutToTheScreenAtTheNegatedPosition)
{
    struct Case {
        int pictureWidth, pictureHeight;
        int width, height; // of the cut-out
    };
    const Case cases[] = {{2000, 1200, 1920, 1080}, {1000, 500, 1000, 470}};
    for (const auto& c : cases) {
        const Twx2Image picture{"bg.png", "image/png", testfiles::pngPicture(c.pictureWidth, c.pictureHeight)};
        const auto slide = SlideBuilder::toSlide(
            container({}, {picture}), page("page_1.svg", image("background", "bg.png", R"~(x="12.7" y="-30.2")~")));
        const QImage cut = decodeDataUri(*slide.background);
        EXPECT_EQ(cut.size(), QSize(c.width, c.height));
        // Left edge 0 (the negated 12 is clamped), top edge 30.
        EXPECT_EQ(cut.pixel(0, 0), qRgb(0, 30, 0));
        EXPECT_EQ(cut.pixel(1, 1), qRgb(1, 31, 0));
    }
}

// A picture already the screen's size is not cut, and its stored bytes are used unchanged.
TEST(SlideBuilderTest, BackgroundOfTheScreenSizeKeepsItsStoredBytes)
{
    const QByteArray png = testfiles::pngPicture(1920, 1080);
    const auto slide = SlideBuilder::toSlide(container({}, {{"bg.png", "image/png", png}}),
                                             page("page_1.svg", image("background", "bg.png")));
    EXPECT_EQ(*slide.background, "data:image/png;base64," + png.toBase64().toStdString());
}

// A missing href throws for a background and for an ordinary image alike, naming the href.
TEST(SlideBuilderTest, PicturesThatAreMissingEndTheConversion)
{
    for (const std::string& child : {image("background", "missing.png"), image("photo", "missing.png")}) {
        try {
            SlideBuilder::toSlide(container({}, {}), page("page_1.svg", child));
            ADD_FAILURE() << child;
        } catch (const UnsupportedContentError& e) {
            EXPECT_STREQ(e.what(), "Unsupported image data.(missing.png)");
        }
    }
}

// A background of which nothing can be shown leaves the page without a background, as a
// picture that does not decode does; the page's other objects stay.
TEST(SlideBuilderTest, BackgroundsWhoseCutOutCannotBeMadeAreLeftOut)
{
    LogCapture quiet;
    const Twx2Image notPng{"bg.png", "image/png", "GIF89a not a picture"};
    const Twx2Image picture{"bg.png", "image/png", testfiles::pngPicture(4, 4)};
    const struct {
        const char* name;
        Twx2Image image;
        std::optional<Num> screen;
    } cases[] = {
        {"picture that does not decode", notPng, Num(1920)},
        {"screen without whole pixels", picture, Num(0.5)},
        {"screen without a size", picture, std::nullopt},
    };
    for (const auto& c : cases) {
        Twx2Container file = container({}, {c.image});
        file.screenWidth = file.screenHeight = c.screen;
        const auto slide =
            SlideBuilder::toSlide(file, page("page_1.svg", image("background", "bg.png") + testfiles::rect()));
        EXPECT_FALSE(slide.background) << c.name;
        EXPECT_EQ(slide.objects.size(), 1u) << c.name;
    }
    // The warning names the page and the href of the background that was left out.
    EXPECT_TRUE(quiet.contains("Twx2Convert.Warn", R"("page":"page_1.svg","href":"bg.png")"));
}

} // namespace slide_builder_test

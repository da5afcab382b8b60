/*
 * Checks how SvgParser turns one page's markup into an SvgElement. page() wraps children in a root
 * of a fixed size, parse() runs a fresh parser, and onlyChild() unpacks the single child variant a
 * case expects. A child the parser cannot read is left out of children, an excerpt of its XML goes
 * to skipChildren and a warning is logged, and reading goes on with the next sibling. A bad root
 * size, a wrong root or badly formed XML ends the parse with an exception instead. The value
 * readers Color::fromString, ViewBox::fromString, countXmlMarkup and Twx2Utils::backgroundsOf are
 * tested here too.
 */
#include "twx2/svg_parser.h"

#include "common/tests/log_capture.h"
#include "twx2/twx2_limits.h"
#include "twx2/twx2_utils.h"
#include "twx2/xml_element.h"
#include "twx_conv/exceptions.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace svg_parser_test {

// Appended to most children because a rect with no transform is left out ("There are no specified
// values that can be parsed."), as the cases below show. With it, each case fails only on the one
// attribute it is about.
const std::string kIdentity = R"~( transform="matrix(1,0,0,1,0,0)")~";

// rootAttributes replaces the default whole, so a case that passes only a width gets a root with
// no height. The xlink namespace declaration lets children use xlink:href.
std::string page(const std::string& children, const std::string& rootAttributes = R"(width="960pt" height="540pt")")
{
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~" + rootAttributes +
           ">" + children + "</svg>";
}

SvgElement parse(const std::string& text)
{
    // A new parser per call, so counters such as pointsRead start from zero for each page.
    return SvgParser().parse(text);
}

// Expects no left-out child and exactly one read child. On a mismatch it throws rather than let
// std::get throw bad_variant_access, so gtest reports the failure and the calling test stops
// there.
template <typename E>
E onlyChild(const std::string& child)
{
    const SvgElement svg = parse(page(child));
    // The ternary keeps front() from being called on an empty list when the expectation holds.
    EXPECT_TRUE(svg.skipChildren.empty()) << (svg.skipChildren.empty() ? "" : svg.skipChildren.front());
    EXPECT_EQ(svg.children.size(), 1u);
    if (svg.children.size() != 1 || !std::holds_alternative<E>(svg.children.front()))
        throw std::runtime_error("child not read as expected");
    return std::get<E>(svg.children.front());
}

// One child that must be left out, and the warning message it must log.
struct DroppedCase {
    std::string child;
    std::string message;
};

TEST(SvgParserTest, LeavesOutChildrenThatCannotBeReadAndRecordsTheirXml)
{
    // A line with a round cap, since the default butt cap is itself refused. The colour case built
    // on it then fails on its colour alone.
    const std::string roundLine = R"~( x1="0" y1="0" x2="10" y2="10" stroke-linecap="round")~";
    // Integer rgb values are refused by their first part that is not a percentage: 255 in the
    // first colour case, 20 in the second. A 1 followed by 400 zeros is past the largest double
    // and reads as infinity. A matrix whose determinant is 0·1 − 1·0 = 0 is refused as not finite
    // as well.
    const DroppedCase cases[] = {
        {"<g><rect" + kIdentity + "/></g>", "Unsupported element name detected. g"},
        {"<Rect" + kIdentity + "/>", "Unsupported element name detected. Rect"},
        {"<path d=\"M0 0\"" + kIdentity + "/>", "Unsupported element name detected. path"},
        {"<svg/>", "Nested SVG elements are not supported."},
        {R"~(<rect rx="5")~" + kIdentity + "/>", "Unsupported LengthType. LengthType.number"},
        {R"~(<rect x="10px")~" + kIdentity + "/>", "Unsupported LengthType. LengthType.px"},
        {R"~(<rect/>)~", "There are no specified values that can be parsed."},
        {R"~(<rect transform="matrix(1e-5,0,0,1,0,0)"/>)~", "There are no specified values that can be parsed."},
        {R"~(<rect transform="matrix(1 0 0 1 5 5)"/>)~", "Transform-matrix method requires 6 specified values."},
        {R"~(<rect transform="translate(10,20)"/>)~", "Unsupported TransformMethod name. (TransformMethod.translate)"},
        {R"~(<rect transform="shift(10,20)"/>)~", "Unsupported TransformMethod name. (null)"},
        {R"~(<rect transform="matrix(1,0,0,1,0,0) rotate(45)"/>)~",
         "Unsupported TransformMethod name. (TransformMethod.rotate)"},
        {R"~(<line x1="0" y1="0" x2="10" y2="10")~" + kIdentity + "/>",
         "Unsupported StrokeLinecap. StrokeLinecap.butt"},
        {R"~(<polyline points="0,0 1,1" stroke-linecap="round")~" + kIdentity + "/>",
         "Unsupported StrokeLinejoin. StrokeLinejoin.miter"},
        {R"~(<polyline points="0,0 1,1" stroke-linejoin="round")~" + kIdentity + "/>",
         "Unsupported StrokeLinecap. StrokeLinecap.butt"},
        {R"~(<polygon points="0,0 1,1" stroke-linejoin="round")~" + kIdentity + "/>",
         "Unsupported StrokeLinejoin. StrokeLinejoin.round"},
        // The generator cannot draw a shape without points.
        {R"~(<polygon)~" + kIdentity + "/>", "No points specified."},
        {R"~(<polyline points="  " stroke-linecap="round" stroke-linejoin="round")~" + kIdentity + "/>",
         "No points specified."},
        {R"~(<rect fill="rgb(255,0,0)")~" + kIdentity + "/>", "Unsupported ColorUnit. 255"},
        {R"~(<line)~" + roundLine + R"~( stroke="rgb(10%,20,30%)")~" + kIdentity + "/>", "Unsupported ColorUnit. 20"},
        // Geometry that cannot give a finite box is left out too.
        {R"~(<rect transform="matrix(0,1,0,1,0,0)"/>)~", "Unsupported geometry that is not finite."},
        {R"~(<rect x="NaN")~" + kIdentity + "/>", "Unsupported geometry that is not finite."},
        {R"~(<ellipse rx="Infinity")~" + kIdentity + "/>", "Unsupported geometry that is not finite."},
        {R"~(<polygon points="0,0 NaN,1")~" + kIdentity + "/>", "Unsupported geometry that is not finite."},
        {R"~(<rect opacity="-Infinity")~" + kIdentity + "/>", "Unsupported geometry that is not finite."},
        {R"~(<image opacity="NaN")~" + kIdentity + "/>", "Unsupported geometry that is not finite."},
        {R"~(<rect transform="matrix(1,0,0,1,1)~" + std::string(400, '0') + R"~(,0)"/>)~",
         "Unsupported geometry that is not finite."},
        {R"~(<rect transform="matrix(0.)~" + std::string(200, '0') + R"~(1,0,0,1,0,0)"/>)~",
         "Unsupported geometry that is not finite."},
        {R"~(<rect width="1e300" transform="matrix(2,0,0,2,0,0)"/>)~", "Unsupported geometry that is not finite."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Each case puts a readable rect with id "kept" after the bad child. This checks both that
        // only the bad child is dropped and that reading goes on past it.
        const SvgElement svg = parse(page(c.child + R"~(<rect id="kept")~" + kIdentity + "/>"));
        ASSERT_EQ(svg.children.size(), 1u) << c.child;
        EXPECT_EQ(std::get<RectElement>(svg.children.front()).id, "kept");
        ASSERT_EQ(svg.skipChildren.size(), 1u) << c.child;
        const std::string& xml = svg.skipChildren.front();
        // Only the first two characters are compared, so the check does not depend on how the
        // excerpt is written out, only that it is the dropped child's.
        EXPECT_EQ(xml.substr(0, 2), c.child.substr(0, 2)) << xml;
        // Log records are JSON; the check looks for the "message" key followed by the expected
        // text under the warning tag, and the next check looks for an "element" key beside it.
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", "\"message\":\"" + nlohmann::json(c.message).get<std::string>()))
            << c.child;
        EXPECT_TRUE(log.contains("Twx2Convert.Warn", "\"element\"")) << c.child;
    }
}

TEST(SvgParserTest, GroupIsLeftOutWholeAndListedOnce)
{
    // The group holds a readable rect and an unreadable line. It is dropped as one unit, so
    // neither child is read or listed on its own.
    const SvgElement svg = parse(page("<g><rect" + kIdentity + "/><line/></g>"));
    EXPECT_TRUE(svg.children.empty());
    ASSERT_EQ(svg.skipChildren.size(), 1u);
    EXPECT_NE(svg.skipChildren.front().find("<g>"), std::string::npos);
    EXPECT_NE(svg.skipChildren.front().find("<line"), std::string::npos);
}

// A left-out element keeps the start of its text, not megabytes of nested groups; the cut falls
// between characters (Latin-1 bytes become two-byte characters), as the text goes into JSON.
TEST(SvgParserTest, LeftOutElementKeepsAnExcerptOfItsXml)
{
    // 20,000 nested groups with a rect in each make one child of the root whose text is far past
    // the excerpt bound.
    std::string nested;
    for (int i = 0; i < 20'000; ++i)
        nested += "<g><rect" + kIdentity + "/>";
    for (int i = 0; i < 20'000; ++i)
        nested += "</g>";
    // A group whose id is 300 bytes of 0xE9. Read one byte to a character, each becomes two bytes
    // in UTF-8, so a cut by bytes alone could fall inside one.
    const std::string latin1 = "<g id=\"" + std::string(300, '\xE9') + "\"/>";
    LogCapture log;
    const SvgElement svg = parse(page(nested + latin1));
    ASSERT_EQ(svg.skipChildren.size(), 2u);
    for (const std::string& xml : svg.skipChildren) {
        // The three extra bytes are the "..." that marks the cut.
        EXPECT_LE(xml.size(), Twx2Limits::kMaxSkippedXmlBytes + 3);
        EXPECT_TRUE(xml.starts_with("<g")) << xml;
        EXPECT_TRUE(xml.ends_with("...")) << xml;
        const QByteArray bytes = QByteArray::fromStdString(xml);
        // Decoding and re-encoding gives back the same bytes only when the excerpt is valid UTF-8,
        // since invalid sequences would be replaced.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "not UTF-8: " << xml;
    }
    EXPECT_TRUE(svg.skipChildren[0].starts_with("<g><rect"));
    // The warnings carry the excerpt and not the whole child, which keeps every record under 2,000
    // bytes.
    for (const auto& record : log.records)
        EXPECT_LT(record.json.size(), 2'000u);
}

struct RootCase {
    std::string attributes;
    std::optional<Length> width; // none: the page is rejected
    std::string message;
};

TEST(SvgParserTest, RootSizeMustBeGivenInPoints)
{
    // A missing width, or one whose number cannot be read ("pt", "9.6.0pt"), gives 0pt. Only the
    // unit decides rejection, and x on the root is held to it too, so "5px" is refused.
    const RootCase cases[] = {
        {R"~(width="960pt" height="540pt")~", Length{LengthType::pt, Num(960)}, ""},
        {R"~(width="960.5pt")~", Length{LengthType::pt, Num(960.5)}, ""},
        {R"~(height="540pt")~", Length{LengthType::pt, Num(0)}, ""},
        {R"~(width="960")~", std::nullopt, "Unsupported LengthType. LengthType.number"},
        {R"~(width="10px")~", std::nullopt, "Unsupported LengthType. LengthType.px"},
        {R"~(width="10em")~", std::nullopt, "Unsupported LengthType. LengthType.unknown"},
        {R"~(width="pt")~", Length{LengthType::pt, Num(0)}, ""},
        // The number is all that precedes the unit.
        {R"~(width="1e3pt")~", Length{LengthType::pt, Num(1000.0)}, ""},
        {R"~(width="-5pt")~", Length{LengthType::pt, Num(-5)}, ""},
        {R"~(width="9.6.0pt")~", Length{LengthType::pt, Num(0)}, ""},
        {R"~(x="5px")~", std::nullopt, "Unsupported LengthType. LengthType.px"},
        {R"~(height="auto")~", std::nullopt, "Unsupported LengthType. LengthType.auto"},
    };
    for (const auto& c : cases) {
        if (c.width) {
            // Accepted cases compare the width alone, which a root without a width reads as 0pt.
            EXPECT_EQ(parse(page("", c.attributes)).width, *c.width) << c.attributes;
            continue;
        }
        // A rejected root throws SvgParseException whose text is the bare message, with no
        // filename.
        try {
            parse(page("", c.attributes));
            ADD_FAILURE() << "accepted " << c.attributes;
        } catch (const SvgParseException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(SvgParserTest, RootIsFoundByLocalName)
{
    // The root and its child carry a prefix bound to the SVG namespace. The parser matches local
    // names, so s:svg is taken as the root and s:rect is read as a rect.
    const std::string prefixed =
        R"~(<s:svg xmlns:s="http://www.w3.org/2000/svg" width="960pt" height="540pt" x="1" y="2" )~"
        R"~(viewBox="0 0 960 540" id="root"><s:rect)~" +
        kIdentity + "/></s:svg>";
    const SvgElement svg = parse(prefixed);
    EXPECT_EQ(svg.id, "root");
    // x on the root is kept as a plain number length, which the rule on units does not refuse.
    EXPECT_EQ(svg.x, (Length{LengthType::number, Num(1)}));
    EXPECT_EQ(svg.children.size(), 1u);
    EXPECT_EQ(svg.viewBox, (ViewBox{ViewBoxType::specify, Num(0), Num(0), Num(960), Num(540)}));

    try {
        // A root with another name is refused with SvgParseException; markup that is not well
        // formed, here an unclosed rect, throws XmlParseError instead.
        parse("<html/>");
        ADD_FAILURE();
    } catch (const SvgParseException& e) {
        EXPECT_STREQ(e.what(), "Root element is not \"svg\".");
    }
    EXPECT_THROW(parse("<svg><rect></svg>"), XmlParseError);
}

TEST(SvgParserTest, ReadsRectangleWithEveryAttribute)
{
    // rx="auto", stroke-miterlimit="x" and stroke-dasharray are not set in expected, so they must
    // read as a fresh RectElement's defaults for the comparison to pass.
    const auto rect = onlyChild<RectElement>(
        R"~(<rect id="r1" x="72" y="144.5" width="144" height="72" rx="auto" opacity="0.5" stroke="rgb(100%,0%,50%)" )~"
        R"~(stroke-width="3" stroke-opacity="1" stroke-linecap="square" stroke-linejoin="bevel" stroke-miterlimit="x" )~"
        R"~(stroke-dashoffset="2" stroke-dasharray="4 2" fill="rgb(0%,100%,0%)" fill-opacity="0.25" fill-rule="evenodd" )~"
        R"~(transform="matrix(2,0,0,2,10,-5)"/>)~");
    RectElement expected;
    expected.id = "r1";
    expected.x = {LengthType::number, Num(72)};
    expected.y = {LengthType::number, Num(144.5)};
    expected.width = {LengthType::number, Num(144)};
    expected.height = {LengthType::number, Num(72)};
    expected.opacity = Num(0.5);
    // A colour has four components. In every case shown the first is 255, and the last three
    // follow the percentages, truncated: 100%, 0% and 50% give 255, 0 and 127.
    expected.stroke.color = {255, 255, 0, 127};
    expected.stroke.width = {LengthType::number, Num(3)};
    expected.stroke.opacity = Num(1);
    expected.stroke.linecap = StrokeLinecap::square;
    expected.stroke.linejoin = StrokeLinejoin::bevel;
    expected.stroke.dashoffset = Num(2);
    // Colour, opacity, rule, and a flag that is false for a given colour and true in each "none"
    // case of the next test.
    expected.fill = {{255, 0, 255, 0}, Num(0.25), FillRule::evenodd, false};
    expected.transform.add({TransformMethod::matrix, Num(2), Num(0), Num(0), Num(2), Num(10), Num(-5)});
    EXPECT_EQ(rect, expected);
}

TEST(SvgParserTest, FillAndStrokeDefaults)
{
    struct Case {
        std::string attributes;
        FillAttribute fill;
    };
    // An absent, "none" or empty fill gives white with opacity 0 and the flag set.
    const FillAttribute none{Color::white(), Num(0.0), FillRule::nonzero, true};
    // A named or hex colour is not read either, but it counts as given: black, opacity 1, flag
    // clear. An unreadable fill-opacity falls back to 1.0, while "none" keeps a readable
    // fill-opacity such as 1.
    const Case cases[] = {
        {"", none},
        {R"~(fill="none")~", none},
        {R"~(fill="")~", none},
        {R"~(fill="none" fill-opacity="1")~", {Color::white(), Num(1), FillRule::nonzero, true}},
        {R"~(fill="red")~", {Color::black(), Num(1.0), FillRule::nonzero, false}},
        {R"~(fill="#ff0000" fill-opacity="half")~", {Color::black(), Num(1.0), FillRule::nonzero, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onlyChild<RectElement>("<rect " + c.attributes + kIdentity + "/>").fill, c.fill) << c.attributes;
    }

    // A default StrokeAttribute; stroke="none" reads to the same value as no stroke at all.
    StrokeAttribute opaqueBlack;
    EXPECT_EQ(onlyChild<RectElement>("<rect" + kIdentity + "/>").stroke, opaqueBlack);
    EXPECT_EQ(onlyChild<RectElement>(R"~(<rect stroke="none")~" + kIdentity + "/>").stroke, opaqueBlack);
}

TEST(SvgParserTest, ColoursAreReadOnlyFromPercentRgb)
{
    // Percentages outside 0–100 are clamped: 150% gives 255 and -10% gives 0. NaN gives 0,
    // Infinity gives 255, and "abc%" gives 255 as the case shows. Fewer than three parts, or
    // anything but rgb(), gives black.
    const std::pair<const char*, Color> cases[] = {
        {"rgb(100%, 50%, 0%)", {255, 255, 127, 0}},
        {"rgb(150%,-10%,abc%)", {255, 255, 0, 255}},
        {"rgb(NaN%,Infinity%,-Infinity%)", {255, 0, 255, 0}},
        {"rgb(1%,2%)", Color::black()},
        {"red", Color::black()},
        {"none", Color::black()},
        {"", Color::black()},
    };
    for (const auto& [text, color] : cases) {
        EXPECT_EQ(Color::fromString(text), color) << text;
    }
    // toCodeString writes the last three components as two hex digits each, so 255, 0 and 128 give
    // "ff0080"; the first component is not written.
    EXPECT_EQ((Color{255, 255, 0, 128}).toCodeString(), "ff0080");
}

TEST(SvgParserTest, PointsAreSpaceSeparatedPairs)
{
    // Pairs are split on spaces, however many, and leading or trailing spaces add none. Each part
    // without a comma becomes a default point, so "10 20 30 40" gives four. A newline is no
    // separator, and that text gives a single default point. An unreadable coordinate reads as 0.
    const std::pair<std::string, std::vector<Point>> cases[] = {
        {"10,20 30,40", {{Num(10), Num(20)}, {Num(30), Num(40)}}},
        {"10,20" + std::string(100'000, ' ') + "30,40 ", {{Num(10), Num(20)}, {Num(30), Num(40)}}},
        {"10,20  30,40 ", {{Num(10), Num(20)}, {Num(30), Num(40)}}},
        {"   10,20      30,40", {{Num(10), Num(20)}, {Num(30), Num(40)}}},
        {"10 20 30 40", {{}, {}, {}, {}}},
        {"10,20\n30,40", {{}}},
        {"1.5,x", {{Num(1.5), Num(0)}}},
    };
    for (const auto& [points, expected] : cases) {
        const auto polygon =
            onlyChild<PolygonElement>(std::string(R"~(<polygon points=")~") + points + "\"" + kIdentity + "/>");
        // The prefix keeps failure output short for the case of 100,000 spaces.
        EXPECT_EQ(polygon.points, expected) << points.substr(0, 40);
    }
}

TEST(SvgParserTest, ViewBoxNeedsFourCommaOrSingleSpaceSeparatedParts)
{
    const ViewBox full{ViewBoxType::specify, Num(0), Num(0), Num(960), Num(540)};
    EXPECT_EQ(ViewBox::fromString("0 0 960 540"), full);
    EXPECT_EQ(ViewBox::fromString("0,0,960,540"), full);
    // Two spaces make an empty part, five parts in all, which gives none. An unreadable part reads
    // as 0 without voiding the box.
    EXPECT_EQ(ViewBox::fromString("0  0 960 540"), ViewBox::none());
    EXPECT_EQ(ViewBox::fromString("0 0 x 540").width, Num(0));
    // More parts than four, however many, give none.
    EXPECT_EQ(ViewBox::fromString("0,0,960,540,"), ViewBox::none());
    EXPECT_EQ(ViewBox::fromString("0 0 960 540 "), ViewBox::none());
    // A million commas make a million and one empty parts, refused as too many; the same string
    // inside rgb() gives black.
    EXPECT_EQ(ViewBox::fromString(std::string(1'000'000, ',')), ViewBox::none());
    EXPECT_EQ(Color::fromString("rgb(" + std::string(1'000'000, ',') + ")"), Color::black());
}

TEST(SvgParserTest, KeepsNumberKindsAndImageDefaults)
{
    // Num keeps whether a value was written as an integer or a real: "1" gives Num(1) and "0.5" a
    // real. An unreadable opacity falls back to the real 1.0.
    EXPECT_EQ(onlyChild<RectElement>(R"~(<rect opacity="0.5")~" + kIdentity + "/>").opacity, Num(0.5));
    EXPECT_EQ(onlyChild<RectElement>(R"~(<rect opacity="1")~" + kIdentity + "/>").opacity, Num(1));
    EXPECT_EQ(onlyChild<RectElement>(R"~(<rect opacity="x")~" + kIdentity + "/>").opacity, Num(1.0));
    EXPECT_EQ(onlyChild<RectElement>(R"~(<rect rx="auto")~" + kIdentity + "/>").rx, Length::auto_());

    const auto image = onlyChild<ImageElement>(R"~(<image id="i" x="1" width="10" height="5")~" + kIdentity + "/>");
    // An image without opacity reads as the integer 1, and one without xlink:href gets an empty
    // href. xmlString holds the element's markup with its attributes in source order.
    EXPECT_EQ(image.opacity, Num(1));
    EXPECT_EQ(image.href, "");
    EXPECT_EQ(image.xmlString, R"~(<image id="i" x="1" width="10" height="5" transform="matrix(1,0,0,1,0,0)"/>)~");

    const auto linked = onlyChild<ImageElement>(R"~(<image xlink:href="a.png")~" + kIdentity + "/>");
    EXPECT_EQ(linked.href, "a.png");
}

TEST(SvgParserTest, ReadsEachByteAsOneCharacter)
{
    // "é" in UTF-8 is two bytes; each becomes its own character (Ã and ©).
    const auto rect = onlyChild<RectElement>("<rect id=\"\xC3\xA9\"" + kIdentity + "/>");
    // 0xC3 and 0xA9 each become a character of their own, which UTF-8 writes as C3 83 and C2 A9.
    EXPECT_EQ(rect.id, "\xC3\x83\xC2\xA9");
}

TEST(SvgParserTest, ReadsLinePolylineAndEllipse)
{
    const auto line =
        onlyChild<LineElement>(R"~(<line x1="100" y1="50" x2="20" y2="80" stroke-linecap="round")~" + kIdentity + "/>");
    EXPECT_EQ(line.x1.value, Num(100));
    EXPECT_EQ(line.y2.value, Num(80));
    const auto polyline = onlyChild<PolylineElement>(
        R"~(<polyline points="0,0 5,5" stroke-linecap="round" stroke-linejoin="round")~" + kIdentity + "/>");
    EXPECT_EQ(polyline.points.size(), 2u);
    const auto ellipse = onlyChild<EllipseElement>(R"~(<ellipse cx="50" cy="60" rx="10" ry="5")~" + kIdentity + "/>");
    EXPECT_EQ(ellipse.ry.value, Num(5));
}

// The counts bound what the parser makes, however the markup is written: text, values and
// comments may only add to them, closing tags do not.
TEST(SvgParserTest, MarkupCountsBoundNodesAndAttributes)
{
    struct Case {
        std::string text;
        std::size_t nodes, attributes;
    };
    // The counts fit every '<' not followed by '/' as a node and every '=' as an attribute. In the
    // second case <svg, <!--, the <a inside the comment and <rect make 4 nodes, and b= and c= make
    // 2 attributes. A million '<' give a million nodes.
    const Case cases[] = {
        {R"~(<svg a="1" b='2'><rect c="x" d='y'/></svg>)~", 2, 4},
        {R"~(<svg><!-- <a b=" --><rect c="1"/></svg>)~", 4, 2},
        {R"~(<svg><rect><![CDATA[ <a b=" ]]></rect><rect c="1" d="2"/></svg>)~", 5, 3},
        {"<svg>a=b<?pi e=f?></svg>", 2, 2},
        {std::string(1'000'000, '<'), 1'000'000, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const XmlMarkupCount count = countXmlMarkup(c.text);
        EXPECT_EQ(count.nodes, c.nodes) << c.text.substr(0, 80);
        EXPECT_EQ(count.attributes, c.attributes) << c.text.substr(0, 80);
    }
}

// Background images past the bound are left out, so that no more than it are tried in turn;
// other images are not counted.
TEST(SvgParserTest, BackgroundsPastTheBoundAreLeftOut)
{
    std::string children;
    // kMaxBackgroundsPerPage + 2 backgrounds named background_0 onward, each followed by a photo.
    for (std::size_t i = 0; i < Twx2Limits::kMaxBackgroundsPerPage + 2; ++i) {
        children += R"~(<image id="background_)~" + std::to_string(i) + R"~(" xlink:href="b.png")~" + kIdentity +
                    "/><image id=\"photo\" xlink:href=\"p.png\"" + kIdentity + "/>";
    }
    LogCapture log;
    const SvgElement svg = parse(page(children));
    // Only backgrounds up to the bound are kept, so the last one found is
    // background_(kMaxBackgroundsPerPage − 1).
    const auto backgrounds = Twx2Utils::backgroundsOf(svg);
    ASSERT_EQ(backgrounds.size(), Twx2Limits::kMaxBackgroundsPerPage);
    EXPECT_EQ(backgrounds.back()->id, "background_" + std::to_string(Twx2Limits::kMaxBackgroundsPerPage - 1));
    // The children are the kMaxBackgroundsPerPage backgrounds kept plus all kMaxBackgroundsPerPage
    // + 2 photos. The two backgrounds past the bound are the two left out,
    // background_(kMaxBackgroundsPerPage + 1) last.
    EXPECT_EQ(svg.children.size(), 2 * Twx2Limits::kMaxBackgroundsPerPage + 2);
    ASSERT_EQ(svg.skipChildren.size(), 2u);
    EXPECT_TRUE(svg.skipChildren.back().starts_with("<image id=\"background_" +
                                                    std::to_string(Twx2Limits::kMaxBackgroundsPerPage + 1)))
        << svg.skipChildren.back();
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", "The page holds more than " +
                                                     std::to_string(Twx2Limits::kMaxBackgroundsPerPage) +
                                                     " background images."));
}

} // namespace svg_parser_test

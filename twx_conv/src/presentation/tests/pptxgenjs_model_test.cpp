/*
 * Checks the JSON text that the presentation model writes for the generator, and the records
 * around it. Each test builds the model directly and compares compact JSON text, so any change in
 * member order or number form shows up as a failing comparison. Writing with a binary-data sink
 * must give the same text and bytes as running extractBinaryData on the sink-free JSON afterwards.
 * Slides and the result and parameter records are compared by value.
 */
#include "presentation/pptxgenjs_presentation.h"
#include "twx_conv/presentation_param.h"
#include "twx_conv/presentation_result.h"

#include "common/json_text.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Line properties that the object tests share. Only the cap varies, so the expected JSON can reuse
// one line prefix and differ only in lineCapType.
ShapeLineProps outline(LineCapType cap)
{
    ShapeLineProps line;
    line.color = "ff0080";
    line.transparency = Num(0);
    line.width = Num(2.5);
    line.lineCapType = cap;
    line.lineJoinType = LineJoinType::round;
    return line;
}

TEST(PptxgenjsModelTest, EmptyPresentationWritesEmptySlidesAndFiveEmptyOptions)
{
    PptxgenjsPresentation presentation;
    // A default option converts to five members, each an empty string, in the fixed order title,
    // subject, author, revision, company.
    presentation.options = PptxgenjsPresentationOption::fromPresentationOption(PresentationOption{});
    EXPECT_EQ(toCompactJson(presentation.toJson()),
              R"({"slides":[],"options":{"title":"","subject":"","author":"","revision":"","company":""}})");
}

TEST(PptxgenjsModelTest, EveryObjectKindWritesItsMembersInOrder)
{
    // Num keeps the form it was given: Num(90.0) is written as 90.0, while Num(0) on the picture
    // is written as 0. Plain doubles such as the 0 in the image box are written as 0.0, as the
    // expected text shows.
    const PptxgenjsObjectBox box{0.5, 1.0, 2.0, 0.25, Num(90.0)};
    PptxgenjsSlide slide;
    // Written back with full double precision as 13.333333333333334, not rounded.
    slide.width = 13.333333333333334;
    slide.height = 7.5;
    slide.background = "data:image/png;base64,AAAA";
    // The cap enums are written as the generator's short names (round as rnd, square as sq, flat
    // as flat). A missing fill is written as null, not left out. The triangle's 1.0/72 appears as
    // 0.013888888888888888.
    slide.objects = {
        PptxgenjsObjectOval{box, outline(LineCapType::round), ShapeFillProps{"00ff00", Num(50.0), "solid"}},
        PptxgenjsObjectLine{box, outline(LineCapType::square), std::nullopt, true, false},
        PptxgenjsObjectImage{{0, 0, 1, 1, Num(0)}, "data:image/png;base64,QQ==", Num(0)},
        PptxgenjsObjectTriangle{box, {{0, 0}, {1.0 / 72, 0.5}}, outline(LineCapType::flat), std::nullopt},
        PptxgenjsObjectFreeform{box, {}, outline(LineCapType::flat), std::nullopt},
    };
    const std::string line = R"("beginArrowType":"none","color":"ff0080","dashType":"solid","endArrowType":"none",)"
                             R"("transparency":0,"width":2.5,)";
    const std::string head = R"("x":0.5,"y":1.0,"w":2.0,"h":0.25,"rotate":90.0)";
    const std::string expected =
        R"({"width":13.333333333333334,"height":7.5,"background":"data:image/png;base64,AAAA","objects":[)"
        R"({"type":"oval",)" +
        head + R"(,"line":{)" + line +
        R"("lineCapType":"rnd","lineJoinType":"round"},)"
        R"("fill":{"color":"00ff00","transparency":50.0,"type":"solid"}},)"
        R"({"type":"line",)" +
        head + R"(,"line":{)" + line +
        R"("lineCapType":"sq","lineJoinType":"round"},)"
        R"("fill":null,"flipH":true,"flipV":false},)"
        R"({"type":"image","x":0.0,"y":0.0,"w":1.0,"h":1.0,"rotate":0,"data":"data:image/png;base64,QQ==","transparency":0},)"
        R"({"type":"triangle",)" +
        head +
        R"(,"points":[{"x":0.0,"y":0.0},{"x":0.013888888888888888,"y":0.5}],)"
        R"("line":{)" +
        line +
        R"("lineCapType":"flat","lineJoinType":"round"},"fill":null},)"
        R"({"type":"freeform",)" +
        head + R"(,"points":[],"line":{)" + line + R"("lineCapType":"flat","lineJoinType":"round"},"fill":null}]})";
    EXPECT_EQ(toCompactJson(slide.toJson()), expected);

    // Without a background the key is still written, with null as its value.
    slide.background.reset();
    EXPECT_NE(toCompactJson(slide.toJson()).find(R"("background":null)"), std::string::npos);
}

// The generator's form: the same as the JSON text with its pictures and points taken out.
TEST(PptxgenjsModelTest, WrittenWithASinkAsTheJsonTextWithItsBulkTakenOut)
{
    // The first slide has a background, two pictures (one of them not a data URI) and two point
    // lists, one of them empty. The second slide has no background and no objects. Four byte
    // arrays result: the background, the JPEG picture and the two point lists.
    const PptxgenjsObjectBox box{0.5, 1.0, 2.0, 0.25, Num(0)};
    PptxgenjsPresentation presentation;
    presentation.slides.push_back(PptxgenjsSlide{
        10,
        7.5,
        "data:image/png;base64,AAEC",
        {
            PptxgenjsObjectImage{box, "data:image/jpeg;base64,/w==", Num(0)},
            PptxgenjsObjectImage{box, "not a data URI", Num(0)},
            PptxgenjsObjectTriangle{box, {{0, 0}, {0.1, -2.5e-7}}, outline(LineCapType::flat), std::nullopt},
            PptxgenjsObjectFreeform{box, {}, outline(LineCapType::flat), std::nullopt},
        }});
    presentation.slides.push_back(PptxgenjsSlide{10, 7.5, std::nullopt, {}});

    // The sink collects bytes while the JSON is written. Its text and its byte list, in order,
    // must equal what extractBinaryData takes from the plain JSON.
    BinaryDataSink sink;
    const std::string text = toCompactJson(presentation.toJson(&sink));
    const QList<QByteArray> binaryData = sink.take();
    const auto expected = extractBinaryData(QString::fromStdString(toCompactJson(presentation.toJson())));
    EXPECT_EQ(QString::fromStdString(text), expected.json);
    EXPECT_EQ(binaryData, expected.binaryData);
    EXPECT_EQ(binaryData.size(), 4);

    // A NaN coordinate has no JSON number form, so writing throws JsonWriteError instead of giving
    // text.
    presentation.slides.back().objects.push_back(
        PptxgenjsObjectFreeform{box, {{std::nan(""), 0}}, outline(LineCapType::flat), std::nullopt});
    EXPECT_THROW(presentation.toJson(&sink), JsonWriteError);
}

TEST(PptxgenjsModelTest, SlidesCompareByValueAndObjectOrder)
{
    const PptxgenjsObject a = PptxgenjsObjectImage{{0, 0, 1, 1, Num(0)}, "a", Num(0)};
    const PptxgenjsObject b = PptxgenjsObjectImage{{0, 0, 1, 1, Num(0)}, "b", Num(0)};
    // Equality covers object order and background: swapping the two objects, or adding even an
    // empty data prefix as background, makes the slides differ.
    const PptxgenjsSlide first{10, 7.5, std::nullopt, {a, b}};
    EXPECT_EQ(first, (PptxgenjsSlide{10, 7.5, std::nullopt, {a, b}}));
    EXPECT_NE(first, (PptxgenjsSlide{10, 7.5, std::nullopt, {b, a}}));
    EXPECT_NE(first, (PptxgenjsSlide{10, 7.5, std::string("data:"), {a, b}}));
}

TEST(PresentationRecordsTest, Factories)
{
    // init equals a convert result of empty bytes. parse keeps skipped elements by page name.
    // parseFromBytes without a file name leaves filename unset.
    EXPECT_EQ(PresentationResult::init(), PresentationResult::convert(QByteArray()));
    EXPECT_EQ(PresentationResult::parse({{"page_1.svg", {"<g/>"}}}).skipElems.at("page_1.svg").front(), "<g/>");
    EXPECT_EQ(PresentationParam::convert(), PresentationParam{});
    EXPECT_EQ(PresentationParam::parseFromBytes("zip").bytes, QByteArray("zip"));
    EXPECT_FALSE(PresentationParam::parseFromBytes("zip").filename);
}

} // namespace

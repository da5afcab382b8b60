/*
 * Checks the text form of the converter's records. Each record prints its type name and then its
 * fields in declaration order. A missing optional prints as null, byte data prints as a list of
 * numbers, and nested records print in the same form.
 */
#include "presentation/pptxgenjs_props.h"
#include "twx2/twx2_container.h"
#include "twx_conv/presentation_result.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFormTest, RecordsNameTheirFieldsInOrder)
{
    EXPECT_EQ((Length{LengthType::pt, Num(960)}).toString(), "Length(type: LengthType.pt, value: 960)");
    EXPECT_EQ((PptxgenjsPoint{1, 2.5}).toString(), "PptxgenjsPoint(x: 1.0, y: 2.5)");
    // Bytes print as unsigned decimals, so 0x01 and 0xff show as 1 and 255.
    EXPECT_EQ((Twx2Image{"a.png", "image/png", QByteArray("\x01\xff", 2)}).toString(),
              "Twx2Image(filename: a.png, mimeType: image/png, data: [1, 255])");
    EXPECT_EQ((Twx2Container{{}, {}, {{"bgInfoPage_1", "x"}}, Num(960), std::nullopt}).toString(),
              "Twx2Container(pages: [], images: [], bgInfoPages: [Twx2BgInfoPage(filename: bgInfoPage_1, text: x)], "
              "screenWidth: 960, screenHeight: null)");
    EXPECT_EQ(PresentationResult::parse({{"page_1.svg", {"<g/>"}}}).toString(),
              "PresentationResult(skipElems: {page_1.svg: [<g/>]}, presentationData: [])");
}

} // namespace

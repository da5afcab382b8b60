#include "presentation/pptxgenjs_script_host_binary_data.h"

#include <gtest/gtest.h>

TEST(PptxgenjsScriptHostBinaryData, PicturesOfDataAndBackgroundMembersBecomeBytes)
{
    const QString json =
        R"({"slides":[{"width":1.0,"background":"data:image/png;base64,AAEC","objects":[)"
        R"({"type":"image","data":"data:image/jpeg;base64,/w==","transparency":0},)"
        R"({"type":"image","data":"data:image/png;base64,AAEC","transparency":0}]}],)"
        R"("options":{"title":"data:image/png;base64,AAEC"}})";

    const auto extracted = extractBinaryData(json);

    EXPECT_EQ(extracted.json,
              R"({"slides":[{"width":1.0,"background":"data:image/png;base64,twxbin:0","objects":[)"
              R"({"type":"image","data":"data:image/jpeg;base64,twxbin:1","transparency":0},)"
              R"({"type":"image","data":"data:image/png;base64,twxbin:2","transparency":0}]}],)"
              R"("options":{"title":"data:image/png;base64,AAEC"}})");
    ASSERT_EQ(extracted.binaryData.size(), 3);
    EXPECT_EQ(extracted.binaryData[0], QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(extracted.binaryData[1], QByteArray("\xff", 1));
    EXPECT_EQ(extracted.binaryData[2], QByteArray("\x00\x01\x02", 3));
}

TEST(PptxgenjsScriptHostBinaryData, ValuesThatAreNoBase64DataUriStayText)
{
    for (const QString json : {
             QString(R"({"background":null,"data":"plain"})"),
             QString(R"({"data":"data:image/png;base64,not*base64"})"),
             QString(R"({"data":"data:text/plain,hello"})"),
             QString(R"({"data":"data:image/png;base64,AA\"EC"})"),
             QString(R"({"data":"data:image/png;base64,AAEC)"), // unterminated
         }) {
        SCOPED_TRACE(json.toStdString());
        const auto extracted = extractBinaryData(json);
        EXPECT_EQ(extracted.json, json);
        EXPECT_TRUE(extracted.binaryData.isEmpty());
    }
}

/*
 * Checks extractBinaryData, which takes base64 data URIs in background and data members, and point
 * lists of x-then-y numbers, out of the JSON as byte arrays. In their place it leaves a twxbin:N
 * index into the returned list. A value that does not match those exact forms stays as text with
 * no bytes taken, so the generator still reads it itself.
 */
#include "presentation/pptxgenjs_script_host_binary_data.h"

#include <gtest/gtest.h>

TEST(PptxgenjsScriptHostBinaryData, PicturesOfDataAndBackgroundMembersBecomeBytes)
{
    // Only background and data members are converted. The same data URI under options.title must
    // stay text.
    const QString json = R"({"slides":[{"width":1.0,"background":"data:image/png;base64,AAEC","objects":[)"
                         R"({"type":"image","data":"data:image/jpeg;base64,/w==","transparency":0},)"
                         R"({"type":"image","data":"data:image/png;base64,AAEC","transparency":0}]}],)"
                         R"("options":{"title":"data:image/png;base64,AAEC"}})";

    const auto extracted = extractBinaryData(json);

    // The background and the second picture carry equal bytes, so both get index 0 and the JPEG
    // gets 1. The data URI prefix stays before the index, so the media type survives.
    EXPECT_EQ(extracted.json, R"({"slides":[{"width":1.0,"background":"data:image/png;base64,twxbin:0","objects":[)"
                              R"({"type":"image","data":"data:image/jpeg;base64,twxbin:1","transparency":0},)"
                              R"({"type":"image","data":"data:image/png;base64,twxbin:0","transparency":0}]}],)"
                              R"("options":{"title":"data:image/png;base64,AAEC"}})");
    // The picture shown twice is handed over once.
    ASSERT_EQ(extracted.binaryData.size(), 2);
    EXPECT_EQ(extracted.binaryData[0], QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(extracted.binaryData[1], QByteArray("\xff", 1));
}

TEST(PptxgenjsScriptHostBinaryData, ValuesThatAreNoBase64DataUriStayText)
{
    for (const QString& json : {
             // Each value falls short of the form in one way: null or plain text, a character
             // outside base64, a data URI that is not base64, an escaped quote inside the value,
             // or a string that never closes.
             QString(R"({"background":null,"data":"plain"})"),
             QString(R"({"data":"data:image/png;base64,not*base64"})"), QString(R"({"data":"data:text/plain,hello"})"),
             QString(R"({"data":"data:image/png;base64,AA\"EC"})"),
             QString(R"({"data":"data:image/png;base64,AAEC)"), // unterminated
         }) {
        SCOPED_TRACE(json.toStdString());
        const auto extracted = extractBinaryData(json);
        EXPECT_EQ(extracted.json, json);
        EXPECT_TRUE(extracted.binaryData.isEmpty());
    }
}

TEST(PptxgenjsScriptHostBinaryData, PointListsBecomeDoubles)
{
    const QString json =
        R"({"objects":[{"type":"freeform","points":[{"x":0.1388888888888889,"y":-2.5e-7},{"x":1.0,"y":2.0}],"line":null},)"
        R"({"type":"triangle","points":[],"fill":null}]})";

    const auto extracted = extractBinaryData(json);

    // Each point list gets its own index, even an empty one, and the whole array is replaced by
    // the quoted index.
    EXPECT_EQ(extracted.json, R"({"objects":[{"type":"freeform","points":"twxbin:0","line":null},)"
                              R"({"type":"triangle","points":"twxbin:1","fill":null}]})");
    ASSERT_EQ(extracted.binaryData.size(), 2);
    // Two points give four doubles, stored x, y, x, y in the machine's double layout, so the size
    // is 4 times sizeof(double).
    ASSERT_EQ(extracted.binaryData[0].size(), qsizetype(4 * sizeof(double)));
    const auto* coordinates = reinterpret_cast<const double*>(extracted.binaryData[0].constData());
    EXPECT_EQ(coordinates[0], 0.1388888888888889); // read back exactly
    EXPECT_EQ(coordinates[1], -2.5e-7);
    EXPECT_EQ(coordinates[2], 1.0);
    EXPECT_EQ(coordinates[3], 2.0);
    EXPECT_TRUE(extracted.binaryData[1].isEmpty());
}

TEST(PptxgenjsScriptHostBinaryData, PointListsOfAnotherFormStayText)
{
    for (const QString& json : {
             // A list is taken only when each point has exactly x then y as numbers, inside a
             // closed array of objects. Reversed order, a third member, a quoted number, a missing
             // closing bracket or nested arrays all leave it as text.
             QString(R"({"points":[{"y":1.0,"x":2.0}]})"),
             QString(R"({"points":[{"x":1.0,"y":2.0,"z":3.0}]})"),
             QString(R"({"points":[{"x":"1","y":2.0}]})"),
             QString(R"({"points":[{"x":1.0,"y":2.0})"), // unterminated array
             QString(R"({"points":[[1.0,2.0]]})"),
         }) {
        SCOPED_TRACE(json.toStdString());
        const auto extracted = extractBinaryData(json);
        EXPECT_EQ(extracted.json, json);
        EXPECT_TRUE(extracted.binaryData.isEmpty());
    }
}

/*
 * Checks writePathPoints, which swaps each marker point in DrawingML path text for the points the
 * callback returns for its index; a marker is a moveTo whose y is kPathMarkerIndexBase plus that
 * index. The first point stays a moveTo and each further one becomes an lnTo, written in EMU at
 * 914400 per inch. A marker with no points returned, or text that is not exactly a marker, is left
 * as it is.
 */
#include "presentation/path_points_xml.h"
#include "presentation/tests/coordinate_bytes.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

QByteArray marker(int index)
{
    return R"(<a:moveTo><a:pt x="100.25" y=")" + QByteArray::number(kPathMarkerIndexBase + index) +
           R"(" /></a:moveTo>)";
}

TEST(PathPointsXmlTest, MarkersBecomeTheirPointsRoundedAsTheScriptRounds)
{
    // EMU per inch 914400: halves round toward +infinity, -0 is written 0.
    std::map<int, QByteArray> held{
        {0, coordinates({0.0, -0.0, 0.5 / 914400, -0.5 / 914400, 1.5 / 914400, -1.5 / 914400})},
        {1, coordinates({100.0, 27.5})},
    };
    // Hands out each index's bytes once and leaves the entry empty; an index with nothing held
    // yields empty bytes, so marker 7 stays.
    const auto take = [&](int index) { return held.count(index) ? std::exchange(held[index], {}) : QByteArray(); };
    const QByteArray xml =
        "<a:path>" + marker(0) + "<a:close /></a:path><a:path>" + marker(1) + "</a:path>" + marker(7);

    // 0.5 / 914400 inch is 0.5 EMU and becomes 1, -0.5 becomes 0, and -1.5 becomes -1; 100 and
    // 27.5 inches give 91440000 and 25146000.
    EXPECT_EQ(writePathPoints(xml, take),
              R"(<a:path><a:moveTo><a:pt x="0" y="0" /></a:moveTo><a:lnTo><a:pt x="1" y="0" /></a:lnTo>)"
              R"(<a:lnTo><a:pt x="2" y="-1" /></a:lnTo><a:close /></a:path>)"
              R"(<a:path><a:moveTo><a:pt x="91440000" y="25146000" /></a:moveTo></a:path>)" +
                  marker(7));
    EXPECT_TRUE(held[0].isEmpty());
}

TEST(PathPointsXmlTest, TextWithoutWholeMarkersStaysAsItIs)
{
    const auto none = [](int) { return coordinates({1.0, 1.0}); };
    for (const QByteArray& xml : {
             QByteArray("<a:path/>"),
             QByteArray(R"(<a:moveTo><a:pt x="100.25" y="99" /></a:moveTo>)"),
             QByteArray(R"(<a:moveTo><a:pt x="100.25" y="100"/></a:moveTo>)"),
             QByteArray(R"(<a:moveTo><a:pt x="100.25" y="1)"),
         }) {
        SCOPED_TRACE(xml.toStdString());
        EXPECT_EQ(writePathPoints(xml, none), xml);
    }
}

} // namespace

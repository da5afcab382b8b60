#pragma once

#include <QByteArray>

#include <functional>

// Custom geometry paths whose points the host keeps as bytes. The generator script gives
// PptxGenJS one marker point for such a path, which it writes as
//   <a:moveTo><a:pt x="100.25" y="<100 + index of the coordinates>" /></a:moveTo>
// and the host writes the path's points in its place, as PptxGenJS writes points given in
// inches: EMU rounded as Math.round does, the first a moveTo and the others lnTo. PptxGenJS
// writes every other coordinate as a whole number, so the marker's x occurs nowhere else.
inline constexpr double kPathMarkerX = 100.25;
inline constexpr int kPathMarkerIndexBase = 100; // PptxGenJS takes values below 100 as inches

// The XML with every marker replaced by its points; `coordinates` answers the doubles
// x0, y0, x1, y1, ... of an index. A marker whose index gives no coordinates is left as it is.
QByteArray writePathPoints(const QByteArray& xml, const std::function<QByteArray(int index)>& coordinates);

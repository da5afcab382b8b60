#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The model with its bulk taken out, to reach the scripts as ArrayBuffers:
// - every `data` and `background` member that holds a base64 data URI keeps its
//   "data:<type>;base64," head, and its payload becomes kBinaryDataToken and an index into
//   `binaryData`, which holds the decoded bytes (base64 text costs the engine two bytes a
//   character and a decoder written in script);
// - every `points` array of {"x": .., "y": ..} objects becomes the string kBinaryDataToken and
//   an index, whose entry holds the coordinates as doubles x0, y0, x1, y1, ... in host byte
//   order (the engine reads long decimal numbers slowly: a page of handwriting took seconds).
// Values of any other form are left as they are.
struct PresentationBinaryData {
    QString json = {};
    QList<QByteArray> binaryData = {};
    qsizetype slides = 0;
    // The objects of its slides other than pictures: most of what writing the slides costs.
    qsizetype shapes = 0;
};

inline constexpr char16_t kBinaryDataToken[] = u"twxbin:";

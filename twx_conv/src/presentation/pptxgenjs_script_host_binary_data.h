#pragma once

#include "presentation/pptxgenjs_props.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <vector>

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
    QString json;
    QList<QByteArray> binaryData;
};

inline constexpr char16_t kBinaryDataToken[] = u"twxbin:";

// The form above from a model's JSON text.
PresentationBinaryData extractBinaryData(const QString& json);

// The form above while the model writes its JSON (PptxgenjsPresentation::toJson): the model
// hands its pictures and points over here and writes the values that stand in for them.
class BinaryDataSink {
public:
    // kBinaryDataToken and the index of the coordinates. Throws JsonWriteError for a coordinate
    // that is not finite, as writing it as JSON would.
    std::string points(const std::vector<PptxgenjsPoint>& points);
    // The URI with its payload as kBinaryDataToken and an index; the URI itself when it is no
    // base64 data URI.
    std::string dataUri(const std::string& uri);
    QList<QByteArray> take() { return std::exchange(m_binaryData, {}); }

private:
    std::string token(QByteArray bytes);

    QList<QByteArray> m_binaryData;
};

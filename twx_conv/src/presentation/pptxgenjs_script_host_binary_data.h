#pragma once

#include "presentation/data_uri.h"
#include "presentation/pptxgenjs_props.h"
#include "twx_conv/presentation_binary_data.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

// The PresentationBinaryData form of a model's JSON text.
PresentationBinaryData extractBinaryData(const QString& json);

// The same form while the model writes its JSON (PptxgenjsPresentation::toJson): the model
// hands its pictures and points over here and writes the values that stand in for them.
class BinaryDataSink {
public:
    // kBinaryDataToken and the index of the coordinates. Throws JsonWriteError for a coordinate
    // that is not finite, as writing it as JSON would.
    std::string points(const std::vector<PptxgenjsPoint>& points);
    // The URI with its payload as kBinaryDataToken and an index; the URI itself when it is no
    // base64 data URI. A URI shared by several objects is decoded once and written with one
    // index, so the generator can write its picture once.
    std::string dataUri(const DataUri& uri);
    // The bytes handed over since the last take; later indices number on after them.
    QList<QByteArray> take()
    {
        _taken += _binaryData.size();
        return std::exchange(_binaryData, {});
    }

private:
    std::string token(QByteArray bytes);

    QList<QByteArray> _binaryData;
    qsizetype _taken = 0;
    std::unordered_map<const void*, std::string> _written;
};

#pragma once

#include <QString>
#include <QStringList>

// Cuts the compact model JSON of a presentation ({"slides":[...],"options":...}) into models of
// consecutive slides, `slidesPerPart` each (the last may hold fewer), each with the model's
// other members, by reading only as much of the text as finds where each slide ends. A text of
// another form stays whole.
QStringList modelJsonParts(const QString& json, qsizetype slidesPerPart);

// The model with only the picture objects of its slides ({"type":"image",...}), their other
// members kept: what an engine that writes no slide parts of its own takes. A text of another
// form stays whole.
QString modelJsonPicturesOnly(const QString& json);

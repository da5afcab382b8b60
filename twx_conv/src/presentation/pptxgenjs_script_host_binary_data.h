#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The model with its pictures taken out: every `data` and `background` member that holds a
// base64 data URI keeps its "data:<type>;base64," head, and its payload becomes
// kBinaryDataToken followed by an index into `pictures`, which holds the decoded bytes.
// Base64 text costs the engine two bytes a character and a decoder written in script; the
// bytes reach the scripts as ArrayBuffers instead.
struct PresentationBinaryData {
    QString json;
    QList<QByteArray> pictures;
};

inline constexpr char16_t kBinaryDataToken[] = u"twxbin:";

PresentationBinaryData extractBinaryData(const QString& json);

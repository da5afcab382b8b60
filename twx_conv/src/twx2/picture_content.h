#pragma once

#include <QByteArray>

#include <compare>
#include <cstring>
#include <string>

// A picture by what it is (its type and bytes), whatever file or name holds it: equal pictures
// are decoded, charged and written once per presentation.
struct PictureContent {
    std::string mimeType;
    QByteArray bytes; // shared with the file's picture, not copied

    // By type, size and then bytes; the bytes of one picture, shared, are not compared again.
    friend bool operator<(const PictureContent& a, const PictureContent& b)
    {
        if (const auto type = a.mimeType <=> b.mimeType; type != 0)
            return type < 0;
        if (a.bytes.size() != b.bytes.size())
            return a.bytes.size() < b.bytes.size();
        if (a.bytes.constData() == b.bytes.constData())
            return false;
        return std::memcmp(a.bytes.constData(), b.bytes.constData(), static_cast<size_t>(a.bytes.size())) < 0;
    }
};

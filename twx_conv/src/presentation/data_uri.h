#pragma once

#include <QByteArray>

#include <memory>
#include <string>

// A picture's data URI, shared by every object that shows the picture: ten thousand references
// to one picture hold one value, and the generator input names it once. Made from a picture's
// bytes it keeps them as they are (shared with the file's picture, no base64 text is made
// unless the URI is written out as text); made from a text it is that text.
class DataUri {
public:
    DataUri() : DataUri(std::string()) {}
    DataUri(std::string text) : _value(std::make_shared<const Value>(Value{{}, {}, std::move(text), false})) {}
    DataUri(const char* text) : DataUri(std::string(text)) {}
    DataUri(std::string mimeType, QByteArray bytes)
        : _value(std::make_shared<const Value>(Value{std::move(mimeType), std::move(bytes), {}, true}))
    {
    }

    // "data:<mime type>;base64,<bytes>", or the text it was made from.
    std::string str() const;
    operator std::string() const { return str(); }
    // The picture's mime type and bytes, when it was made from them.
    bool hasBytes() const { return _value->hasBytes; }
    const std::string& mimeType() const { return _value->mimeType; }
    const QByteArray& bytes() const { return _value->bytes; }
    // The same value object: objects that share one picture share it.
    const void* identity() const { return _value.get(); }

    std::string toString() const { return str(); }

    friend bool operator==(const DataUri& a, const DataUri& b) { return a.str() == b.str(); }
    friend bool operator==(const DataUri& a, const std::string& b) { return a.str() == b; }

private:
    struct Value {
        std::string mimeType;
        QByteArray bytes;
        std::string text;
        bool hasBytes;
    };
    std::shared_ptr<const Value> _value;
};

#pragma once

#include <memory>
#include <string>

// A picture's data URI, shared by every object that shows the picture: ten thousand references
// to one picture hold one text, and the generator input names it once.
class DataUri {
public:
    DataUri() : _text(std::make_shared<const std::string>()) {}
    DataUri(std::string text) : _text(std::make_shared<const std::string>(std::move(text))) {}
    DataUri(const char* text) : DataUri(std::string(text)) {}

    const std::string& str() const { return *_text; }
    operator const std::string&() const { return *_text; }
    // The same text object: objects that share one picture share it.
    const void* identity() const { return _text.get(); }

    std::string toString() const { return *_text; }

    friend bool operator==(const DataUri& a, const DataUri& b) { return a.str() == b.str(); }
    friend bool operator==(const DataUri& a, const std::string& b) { return a.str() == b; }

private:
    std::shared_ptr<const std::string> _text;
};

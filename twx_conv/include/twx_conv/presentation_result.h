#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A file that a conversion left out of its presentation, and why.
struct LeftOutFile {
    std::string name;
    std::string reason;

    friend bool operator==(const LeftOutFile&, const LeftOutFile&) = default;
};

// What became of a file handed to the converter.
enum class FileAnswer {
    added, // in the presentation, which takes more
    last,  // in the presentation, which takes no more: it holds as many files as it may
    full,  // not in it: it does not fit beside the files held, and starts the next presentation
};

// Answer of the converter's operations.
struct PresentationResult {
    // Page file name to the XML texts of the elements left out of that page.
    std::map<std::string, std::vector<std::string>> skipElems;
    // The PPTX file, after a conversion.
    QByteArray presentationData;
    // After a file: what writing its pages is charged (what it adds to the bytes held at writing:
    // its slides, the pictures it shows first and its cut-outs).
    std::uint64_t chargedBytes = 0;
    // After a file: whether it went in; when full, why, naming the file and the bound.
    FileAnswer answer = FileAnswer::added;
    std::string fullReason;
    // After a conversion: every file that it left out, each once, and why.
    std::vector<LeftOutFile> leftOut;

    static PresentationResult init() { return {}; }
    static PresentationResult parse(std::map<std::string, std::vector<std::string>> skipElems,
                                    std::uint64_t chargedBytes = 0, FileAnswer answer = FileAnswer::added)
    {
        return {std::move(skipElems), {}, chargedBytes, answer, {}, {}};
    }
    static PresentationResult full(std::string reason) { return {{}, {}, 0, FileAnswer::full, std::move(reason), {}}; }
    static PresentationResult convert(QByteArray presentationData, std::vector<LeftOutFile> leftOut = {})
    {
        return {{}, std::move(presentationData), 0, FileAnswer::added, {}, std::move(leftOut)};
    }

    std::string toString() const;

    friend bool operator==(const PresentationResult&, const PresentationResult&) = default;
};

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

// Answer of the converter's operations.
struct PresentationResult {
    // Page file name to the XML texts of the elements left out of that page.
    std::map<std::string, std::vector<std::string>> skipElems;
    // The PPTX file, after a conversion.
    QByteArray presentationData;
    // After a file: what writing its pages is charged (the script engine's bytes of its slides and
    // the bytes of the pictures it shows first).
    std::uint64_t chargedBytes = 0;
    // After a conversion: every file that it left out, each once, and why.
    std::vector<LeftOutFile> leftOut;

    static PresentationResult init() { return {}; }
    static PresentationResult parse(std::map<std::string, std::vector<std::string>> skipElems,
                                    std::uint64_t chargedBytes = 0)
    {
        return {std::move(skipElems), {}, chargedBytes, {}};
    }
    static PresentationResult convert(QByteArray presentationData, std::vector<LeftOutFile> leftOut = {})
    {
        return {{}, std::move(presentationData), 0, std::move(leftOut)};
    }

    std::string toString() const;

    friend bool operator==(const PresentationResult&, const PresentationResult&) = default;
};

#pragma once

#include <QByteArray>

#include <map>
#include <string>
#include <vector>

// Answer of the converter's operations.
struct PresentationResult {
    // Page file name to the XML texts of the elements left out of that page.
    std::map<std::string, std::vector<std::string>> skipElems;
    // The PPTX file, after a conversion.
    QByteArray presentationData;

    static PresentationResult init() { return {}; }
    static PresentationResult parse(std::map<std::string, std::vector<std::string>> skipElems)
    {
        return {std::move(skipElems), {}};
    }
    static PresentationResult convert(QByteArray presentationData) { return {{}, std::move(presentationData)}; }

    std::string toString() const;

    friend bool operator==(const PresentationResult&, const PresentationResult&) = default;
};

#pragma once

#include "presentation/pptxgenjs_object.h"
#include "twx_conv/presentation_option.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct PptxgenjsPresentationOption {
    std::string title;
    std::string subject;
    std::string author;
    std::string revision;
    std::string company;

    static PptxgenjsPresentationOption fromPresentationOption(const PresentationOption& option)
    {
        return {option.title, option.subject, option.author, option.revision, option.company};
    }

    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const PptxgenjsPresentationOption&, const PptxgenjsPresentationOption&) = default;
};

class BinaryDataSink;

struct PptxgenjsSlide {
    double width = 0;  // inches
    double height = 0; // inches
    std::optional<DataUri> background;
    std::vector<PptxgenjsObject> objects;

    std::string toString() const;
    // With a sink, pictures and points go there (see toJson of the objects).
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsSlide&, const PptxgenjsSlide&) = default;
};

// The whole presentation as the generator script receives it.
struct PptxgenjsPresentation {
    std::vector<PptxgenjsSlide> slides;
    PptxgenjsPresentationOption options;

    std::string toString() const;
    // With a sink, pictures and points go there (see toJson of the objects).
    nlohmann::ordered_json toJson(BinaryDataSink* sink = nullptr) const;
    friend bool operator==(const PptxgenjsPresentation&, const PptxgenjsPresentation&) = default;
};

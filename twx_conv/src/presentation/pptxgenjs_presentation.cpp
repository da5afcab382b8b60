/*
 * Writes the presentation model as nested ordered JSON and as readable text. The presentation
 * writes its slides and then its document options. Each slide writes its size, its optional
 * background picture and its objects. The optional sink is passed down through jsonList to every
 * object, so one sink collects every picture and point in the presentation.
 */
#include "presentation/pptxgenjs_presentation.h"

#include "common/json_list.h"
#include "common/text_form.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"

using Json = nlohmann::ordered_json;

Json PptxgenjsPresentationOption::toJson() const
{
    // The keys follow the field order of PptxgenjsPresentationOption.
    return {{"title", title}, {"subject", subject}, {"author", author}, {"revision", revision}, {"company", company}};
}

Json PptxgenjsSlide::toJson(BinaryDataSink* sink) const
{
    Json json;
    json["width"] = width;
    json["height"] = height;
    // A missing background is written as null; otherwise it is the sink's data URI when a sink is
    // present, or the picture's own text when there is none.
    json["background"] = background ? Json(sink ? sink->dataUri(*background) : background->str()) : Json(nullptr);
    json["objects"] = jsonList(objects, sink);
    return json;
}

Json PptxgenjsPresentation::toJson(BinaryDataSink* sink) const
{
    Json json;
    // Slides come first, so options always follow them in the ordered output.
    json["slides"] = jsonList(slides, sink);
    json["options"] = options.toJson();
    return json;
}

std::string PptxgenjsPresentationOption::toString() const
{
    return TextForm("PptxgenjsPresentationOption")
        .field("title", title)
        .field("subject", subject)
        .field("author", author)
        .field("revision", revision)
        .field("company", company)
        .str();
}

std::string PptxgenjsSlide::toString() const
{
    return TextForm("PptxgenjsSlide")
        .field("width", width)
        .field("height", height)
        .field("background", background)
        .field("objects", objects)
        .str();
}

std::string PptxgenjsPresentation::toString() const
{
    return TextForm("PptxgenjsPresentation").field("slides", slides).field("options", options).str();
}

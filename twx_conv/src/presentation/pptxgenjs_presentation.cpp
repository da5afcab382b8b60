#include "presentation/pptxgenjs_presentation.h"

using Json = nlohmann::ordered_json;

Json PptxgenjsPresentationOption::toJson() const
{
    return {{"title", title}, {"subject", subject}, {"author", author}, {"revision", revision}, {"company", company}};
}

Json PptxgenjsSlide::toJson() const
{
    auto list = Json::array();
    for (const auto& object : objects)
        list.push_back(::toJson(object));
    Json json;
    json["width"] = width;
    json["height"] = height;
    json["background"] = background ? Json(*background) : Json(nullptr);
    json["objects"] = std::move(list);
    return json;
}

Json PptxgenjsPresentation::toJson() const
{
    auto list = Json::array();
    for (const auto& slide : slides)
        list.push_back(slide.toJson());
    Json json;
    json["slides"] = std::move(list);
    json["options"] = options.toJson();
    return json;
}

#include "presentation/model_json_parts.h"

#include <gtest/gtest.h>

TEST(ModelJsonPartsTest, CutsTheSlidesIntoModelsOfTheirOwnWithTheOtherMembers)
{
    // Slides whose strings hold brackets, braces, commas and escaped quotes.
    const QString a = R"({"objects":[{"text":"}]\"{["}],"background":null})";
    const QString b = R"({"objects":[],"background":"x,y"})";
    const QString c = R"({"objects":[{"points":"twxbin:3"}]})";
    const QString options = R"(,"options":{"title":"]}"}})";
    const QString model = R"({"slides":[)" + a + "," + b + "," + c + "]" + options;
    const struct {
        const char* name;
        QString json;
        qsizetype perPart;
        QStringList parts;
    } cases[] = {
        {"two a part", model, 2,
         {R"({"slides":[)" + a + "," + b + "]" + options, R"({"slides":[)" + c + "]" + options}},
        {"one a part", model, 1,
         {R"({"slides":[)" + a + "]" + options, R"({"slides":[)" + b + "]" + options,
          R"({"slides":[)" + c + "]" + options}},
        {"all in one part", model, 3, {model}},
        {"no slides", R"({"slides":[],"options":{}})", 1, {R"({"slides":[],"options":{}})"}},
        {"another form", R"({"options":{},"slides":[{},{}]})", 1, {R"({"options":{},"slides":[{},{}]})"}},
        {"cut short", R"({"slides":[{"a":1},{"b":)", 1, {R"({"slides":[{"a":1},{"b":)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modelJsonParts(c.json, c.perPart), c.parts) << c.name;
}

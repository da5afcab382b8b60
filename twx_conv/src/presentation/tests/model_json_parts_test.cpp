/*
 * Checks two functions that work on a presentation model held as JSON text. modelJsonParts splits
 * the slides array into models of at most perPart slides, each followed by the members that came
 * after the array. modelJsonPicturesOnly keeps only the image objects of each slide. Both tests
 * run a table of named cases, and input whose slides array does not come first, or that ends
 * early, is expected back unchanged.
 */
#include "presentation/model_json_parts.h"

#include <gtest/gtest.h>

TEST(ModelJsonPartsTest, CutsTheSlidesIntoModelsOfTheirOwnWithTheOtherMembers)
{
    // Slides whose strings hold brackets, braces, commas and escaped quotes.
    const QString a = R"({"objects":[{"text":"}]\"{["}],"background":null})";
    const QString b = R"({"objects":[],"background":"x,y"})";
    const QString c = R"({"objects":[{"points":"twxbin:3"}]})";
    const QString options = R"(,"options":{"title":"]}"}})";
    // The options text starts with the comma after the slides array and ends with the brace that
    // closes the whole model, so each expected part is the slides prefix, its slides, "]" and
    // options.
    const QString model = R"({"slides":[)" + a + "," + b + "," + c + "]" + options;
    const struct {
        const char* name;
        QString json;
        qsizetype perPart;
        QStringList parts;
    } cases[] = {
        {"two a part",
         model,
         2,
         {R"({"slides":[)" + a + "," + b + "]" + options, R"({"slides":[)" + c + "]" + options}},
        {"one a part",
         model,
         1,
         {R"({"slides":[)" + a + "]" + options, R"({"slides":[)" + b + "]" + options,
          R"({"slides":[)" + c + "]" + options}},
        {"all in one part", model, 3, {model}},
        {"no slides", R"({"slides":[],"options":{}})", 1, {R"({"slides":[],"options":{}})"}},
        {"another form", R"({"options":{},"slides":[{},{}]})", 1, {R"({"options":{},"slides":[{},{}]})"}},
        {"cut short", R"({"slides":[{"a":1},{"b":)", 1, {R"({"slides":[{"a":1},{"b":)"}},
    };
    // With three slides, two a part gives parts of two slides and one slide, and three a part
    // gives back the model as it was.
    for (const auto& c : cases)
        EXPECT_EQ(modelJsonParts(c.json, c.perPart), c.parts) << c.name;
}

TEST(ModelJsonPartsTest, PicturesOnlyKeepsThePictureObjectsAndEverythingElse)
{
    const QString picture = R"({"type":"image","data":"data:image/png;base64,twxbin:0","x":1})";
    // The line colour string holds "}],", so finding where this shape ends means skipping what is
    // inside strings.
    const QString shape = R"({"type":"freeform","points":"twxbin:1","line":{"color":"}],"}})";
    const QString options = R"(,"options":{"title":"t"}})";
    const struct {
        const char* name;
        QString json;
        QString kept;
    } cases[] = {
        {"shapes left out",
         R"({"slides":[{"width":10,"height":5.5,"background":null,"objects":[)" + shape + "," + picture + "," + shape +
             "]}," + R"({"width":10,"height":5.5,"background":"b","objects":[)" + shape + "]}]" + options,
         R"({"slides":[{"width":10,"height":5.5,"background":null,"objects":[)" + picture + "]}," +
             R"({"width":10,"height":5.5,"background":"b","objects":[]}])" + options},
        {"no slides", R"({"slides":[])" + options, R"({"slides":[])" + options},
        {"another form", R"({"options":{},"slides":[]})", R"({"options":{},"slides":[]})"},
        {"cut short", R"({"slides":[{"objects":[{"type":)", R"({"slides":[{"objects":[{"type":)"},
    };
    // A slide whose objects are all left out keeps an empty objects array, along with its size and
    // background.
    for (const auto& c : cases)
        EXPECT_EQ(modelJsonPicturesOnly(c.json), c.kept) << c.name;
}

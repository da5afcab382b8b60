/*
 * Checks toCompactJson: members come in insertion order with no spaces, reals are written with a
 * fraction or exponent, only quotes, backslashes and control characters are escaped, and
 * non-finite numbers are refused with JsonWriteError.
 */
#include "common/json_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

TEST(JsonTextTest, WritesCompactTextInMemberOrderWithNumberKinds)
{
    Json value;
    value["z"] = 1;
    value["a"] = 1.0;
    value["n"] = nullptr;
    value["list"] = Json::array({-0.0, 1e-7, true, "x"});
    EXPECT_EQ(toCompactJson(value), R"({"z":1,"a":1.0,"n":null,"list":[-0.0,1e-7,true,"x"]})");
}

TEST(JsonTextTest, EscapesQuotesBackslashesAndControlCharactersOnly)
{
    const Json value = std::string("a\"b\\c\n\t\x01/\xC3\xA9");
    EXPECT_EQ(toCompactJson(value), "\"a\\\"b\\\\c\\n\\t\\u0001/\xC3\xA9\"");
}

TEST(JsonTextTest, RefusesNumbersThatAreNotFinite)
{
    EXPECT_THROW(toCompactJson(Json{{"x", std::numeric_limits<double>::quiet_NaN()}}), JsonWriteError);
    EXPECT_THROW(toCompactJson(Json::array({std::numeric_limits<double>::infinity()})), JsonWriteError);
}

} // namespace

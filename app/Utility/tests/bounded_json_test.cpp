/*
 * Tests parseBoundedJson, which reads like nlohmann's parser for both json and ordered_json but
 * throws std::runtime_error once nesting goes past kMaxJsonDepth. Arrays and objects count alike
 * toward the depth. Plain syntax errors still surface as the library's parse_error.
 */
#include "Utility/bounded_json.h"

#include <gtest/gtest.h>

namespace {

// Wraps inner in depth copies of open followed by as many closes; nested(2, "[", "]") gives [[1]].
std::string nested(int depth, const char* open, const char* close, const std::string& inner = "1")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(BoundedJsonTest, AcceptsNestingUpToTheLimitAndRefusesDeeper)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The empty-array case reaches the limit with its innermost []. The last case is shallow at
    // first and deep only in its second member, so the check must cover the whole text.
    const std::vector<Case> cases = {
        {"arrays at the limit", nested(kMaxJsonDepth, "[", "]"), true},
        {"objects at the limit", nested(kMaxJsonDepth, R"({"a":)", "}"), true},
        {"empty arrays at the limit", nested(kMaxJsonDepth - 1, "[", "]", "[]"), true},
        {"one array more", nested(kMaxJsonDepth + 1, "[", "]"), false},
        {"one object more", nested(kMaxJsonDepth + 1, R"({"a":)", "}"), false},
        {"mixed, far deeper", nested(50000, R"([{"a":)", "}]"), false},
        {"deep in a later member", R"({"a":1,"b":)" + nested(100000, "[", "]") + "}", false},
    };
    for (const auto& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(parseBoundedJson<nlohmann::json>(c.text)) << c.name;
            EXPECT_NO_THROW(parseBoundedJson<nlohmann::ordered_json>(c.text)) << c.name;
        } else {
            EXPECT_THROW(parseBoundedJson<nlohmann::json>(c.text), std::runtime_error) << c.name;
            EXPECT_THROW(parseBoundedJson<nlohmann::ordered_json>(c.text), std::runtime_error) << c.name;
        }
    }
}

TEST(BoundedJsonTest, KeepsWhatThePlainParserReads)
{
    const std::string text = R"({"z":[1,2.5,"t",null,true],"a":{"b":-3}})";
    const auto bounded = parseBoundedJson<nlohmann::ordered_json>(text);
    EXPECT_EQ(bounded, nlohmann::ordered_json::parse(text));
    EXPECT_EQ(bounded.begin().key(), "z");
    EXPECT_TRUE(bounded["a"]["b"].is_number_integer());
    EXPECT_THROW(parseBoundedJson<nlohmann::json>("[1,"), nlohmann::json::parse_error);
}

} // namespace

#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

// Nesting that no file of ours comes near; deeper text is damaged, and reading it whole
// would only feed the recursion of later copies and dumps.
inline constexpr int kMaxJsonDepth = 64;

// Parses JSON text like Json::parse, but refuses more than maxDepth nested arrays and
// objects with std::runtime_error before building anything below them.
template <class Json>
Json parseBoundedJson(std::string_view text, int maxDepth = kMaxJsonDepth)
{
    using Event = typename Json::parse_event_t;
    return Json::parse(text, [maxDepth](int depth, Event event, Json&) {
        // depth counts the containers around the one that starts here.
        if ((event == Event::object_start || event == Event::array_start) && depth >= maxDepth)
            throw std::runtime_error("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
        return true;
    });
}

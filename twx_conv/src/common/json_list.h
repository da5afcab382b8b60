#pragma once

#include <nlohmann/json.hpp>

#include <vector>

// A JSON array of the items' JSON forms (a member toJson(), or a free toJson() for variants),
// each given the same further arguments.
template <typename T, typename... Args>
nlohmann::ordered_json jsonList(const std::vector<T>& items, Args... args)
{
    auto list = nlohmann::ordered_json::array();
    for (const auto& item : items) {
        if constexpr (requires { item.toJson(args...); })
            list.push_back(item.toJson(args...));
        else
            list.push_back(toJson(item, args...));
    }
    return list;
}

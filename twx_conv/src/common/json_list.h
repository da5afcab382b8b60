#pragma once

#include <nlohmann/json.hpp>

#include <vector>

// A JSON array of the items' JSON forms (a member toJson(), or a free toJson() for variants).
template<typename T>
nlohmann::ordered_json jsonList(const std::vector<T>& items)
{
    auto list = nlohmann::ordered_json::array();
    for (const auto& item : items) {
        if constexpr (requires { item.toJson(); })
            list.push_back(item.toJson());
        else
            list.push_back(toJson(item));
    }
    return list;
}

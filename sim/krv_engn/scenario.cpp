/*
 * Builds a Scenario from the JSON file named in KRV_ENGN_SCENARIO. Every key is optional, and an
 * absent key keeps the default from scenario.h. One shared routine reads the projector fields; it
 * builds each projector and also lays afterJoin over a copy in joinedView. Malformed JSON or a
 * wrongly typed value throws from nlohmann, and a file that cannot be opened throws
 * std::runtime_error.
 */
#include "scenario.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// A missing key leaves target untouched; a present key of the wrong type throws from get<T>.
template <class T>
void readIfPresent(const nlohmann::json& json, const char* key, T& target)
{
    if (json.contains(key))
        target = json.at(key).get<T>();
}

void applyProjectorFields(const nlohmann::json& json, SimProjector& p)
{
    readIfPresent(json, "id", p.id);
    readIfPresent(json, "ssid", p.ssid);
    readIfPresent(json, "name", p.name);
    readIfPresent(json, "ipAddress", p.ipAddress);
    readIfPresent(json, "uniqInfo", p.uniqInfo);
    readIfPresent(json, "pjStatus", p.pjStatus);
    readIfPresent(json, "securityType", p.securityType);
    readIfPresent(json, "needKeyword", p.needKeyword);
    readIfPresent(json, "isFindManualMode", p.isFindManualMode);
    readIfPresent(json, "isFindEasyMode", p.isFindEasyMode);
    readIfPresent(json, "bNetworkPathWireless", p.bNetworkPathWireless);
    readIfPresent(json, "randomData", p.randomData);
    readIfPresent(json, "otherAppInfo", p.otherAppInfo);
    readIfPresent(json, "nDorvVersion", p.nDorvVersion);
    readIfPresent(json, "keyword", p.keyword);
    readIfPresent(json, "passPhrase", p.passPhrase);
}

} // namespace

SimProjector projectorFromJson(const nlohmann::json& json)
{
    SimProjector p;
    applyProjectorFields(json, p);
    // afterJoin is read only at the top level, so an afterJoin nested inside afterJoin is never
    // applied by joinedView.
    readIfPresent(json, "afterJoin", p.afterJoin);
    return p;
}

SimProjector SimProjector::joinedView() const
{
    SimProjector joined = *this;
    applyProjectorFields(afterJoin, joined);
    return joined;
}

std::int64_t Scenario::returnOf(const std::string& exportName) const
{
    auto it = returns.find(exportName);
    // Exports not listed return 0.
    return it == returns.end() ? 0 : it->second;
}

const SimProjector* Scenario::projectorById(std::int32_t id) const
{
    // With duplicate ids the first one wins; the pointer stays valid only while projectors is not
    // modified.
    for (const auto& p : projectors)
        if (p.id == id)
            return &p;
    return nullptr;
}

Scenario Scenario::fromJson(const nlohmann::json& json)
{
    Scenario s;
    if (json.contains("projectors"))
        for (const auto& p : json.at("projectors"))
            s.projectors.push_back(projectorFromJson(p));
    if (json.contains("searchResults")) {
        const auto& r = json.at("searchResults");
        readIfPresent(r, "auto", s.autoSearchResult);
        // The manual-only result defaults to the auto result before it is read: with only
        // "auto":3, both end up 3.
        s.manualOnlyAutoSearchResult = s.autoSearchResult;
        readIfPresent(r, "autoManualOnly", s.manualOnlyAutoSearchResult);
        readIfPresent(r, "manual", s.manualSearchResult);
        readIfPresent(r, "preSearch", s.preSearchResult);
    }
    readIfPresent(json, "savedPassPhrases", s.savedPassPhrases);
    if (json.contains("connect")) {
        const auto& c = json.at("connect");
        if (c.contains("failReason"))
            s.connectFailReason = c.at("failReason").get<std::int32_t>();
        readIfPresent(c, "failDetail", s.connectFailDetail);
    }
    readIfPresent(json, "disconnectReason", s.disconnectReason);
    if (json.contains("afterConnect"))
        for (const auto& e : json.at("afterConnect")) {
            SimAfterConnectEvent event;
            // The "event" key is required; at() throws when it is missing, unlike the optional
            // "reason".
            event.name = e.at("event").get<std::string>();
            readIfPresent(e, "reason", event.reason);
            s.afterConnect.push_back(event);
        }
    readIfPresent(json, "wlanPowerStatus", s.wlanPowerStatus);
    readIfPresent(json, "callbackDelayMs", s.callbackDelayMs);
    if (json.contains("returns"))
        for (const auto& [name, value] : json.at("returns").items())
            s.returns[name] = value.is_boolean() ? (value.get<bool>() ? 1 : 0) : value.get<std::int64_t>();
    return s;
}

Scenario Scenario::load()
{
    const char* path = std::getenv("KRV_ENGN_SCENARIO");
    // No variable, or an empty one, gives a default Scenario: no projectors, all results 0,
    // wlanPowerStatus 2.
    if (!path || !*path)
        return {};
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string("cannot open scenario ") + path);
    return fromJson(nlohmann::json::parse(in));
}

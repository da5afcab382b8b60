#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One projector as the engine reports it. Numbers are raw, so a scenario can
// send values outside the application's enumerations.
struct SimProjector {
    std::int32_t id = 0;
    std::string ssid;
    std::string name;
    std::string ipAddress;
    std::string uniqInfo;
    std::int32_t pjStatus = 0;
    std::int32_t securityType = 0;
    std::int32_t needKeyword = 0;
    std::int32_t isFindManualMode = 0;
    std::int32_t isFindEasyMode = 0;
    std::int32_t bNetworkPathWireless = 0;
    std::string randomData;
    std::int32_t otherAppInfo = 0;
    std::int32_t nDorvVersion = 0;
    // Needed on connect when needKeyword is 1.
    std::string keyword;
    // Needed to join its access point.
    std::string passPhrase;
    // Fields that change once the PC has joined the access point.
    nlohmann::json afterJoin = nlohmann::json::object();

    // The projector as reported after a join: afterJoin applied over the rest.
    SimProjector joinedView() const;
};

// An event the engine sends by itself after a connection is made.
struct SimAfterConnectEvent {
    std::string name; // suspendOS, multiClientConnected, becomeClientMode, disconnected
    std::int32_t reason = 0;
};

struct Scenario {
    std::vector<SimProjector> projectors;
    // SearchResult number sent at the end of each kind of search.
    std::int32_t autoSearchResult = 0;
    std::int32_t manualOnlyAutoSearchResult = 0;
    std::int32_t manualSearchResult = 0;
    std::int32_t preSearchResult = 0;
    // SSID -> passphrase the engine saved in an earlier run.
    std::map<std::string, std::string> savedPassPhrases;
    std::optional<std::int32_t> connectFailReason;
    std::int32_t connectFailDetail = 0;
    std::int32_t disconnectReason = 0;
    std::vector<SimAfterConnectEvent> afterConnect;
    std::int32_t wlanPowerStatus = 2;
    std::int32_t callbackDelayMs = 0;
    // Export name -> return value; missing exports return 0 (false).
    std::map<std::string, std::int64_t> returns;

    std::int64_t returnOf(const std::string& exportName) const;
    const SimProjector* projectorById(std::int32_t id) const;

    static Scenario fromJson(const nlohmann::json& json);
    // Reads the file named by KRV_ENGN_SCENARIO; no variable gives the defaults.
    static Scenario load();
};

SimProjector projectorFromJson(const nlohmann::json& json);

#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

enum class LogLevel { verbose, debug, info, warn, error };

int logLevelValue(LogLevel level);         // 1000 ... 5000
std::string logLevelLabel(LogLevel level); // "Verbose" ... "Error"
std::string toString(LogLevel level);      // "LogLevel.warn"
std::optional<LogLevel> logLevelByName(std::string_view name);

// The converter's own leveled log over Qt logging categories, one per level and named as the
// logger ("Twx2Convert.Warn"), silent in release builds unless logging rules turn them on.
// A record's message is the local time and the compact JSON {"message", "data"?}; with an error
// also " error: " and its text, and the call stack on the following lines where the platform
// gives one. Data is passed as a function that builds it, called only when the level is written.
class Log {
public:
    using Data = nlohmann::ordered_json;

    // Output level verbose.
    static void config();
    static bool isEnabled(LogLevel level);

    static void log(LogLevel level, std::string_view message, const std::optional<Data>& data = std::nullopt,
                    const std::exception* error = nullptr);

    static void verbose(std::string_view message) { log(LogLevel::verbose, message); }
    static void debug(std::string_view message) { log(LogLevel::debug, message); }
    static void info(std::string_view message) { log(LogLevel::info, message); }
    static void warn(std::string_view message) { log(LogLevel::warn, message); }
    static void error(std::string_view message, const std::exception* error = nullptr)
    {
        log(LogLevel::error, message, std::nullopt, error);
    }

    template <std::invocable MakeData>
    static void verbose(std::string_view message, MakeData&& makeData)
    {
        logWith(LogLevel::verbose, message, std::forward<MakeData>(makeData));
    }
    template <std::invocable MakeData>
    static void debug(std::string_view message, MakeData&& makeData)
    {
        logWith(LogLevel::debug, message, std::forward<MakeData>(makeData));
    }
    template <std::invocable MakeData>
    static void warn(std::string_view message, MakeData&& makeData)
    {
        logWith(LogLevel::warn, message, std::forward<MakeData>(makeData));
    }
    template <std::invocable MakeData>
    static void error(std::string_view message, MakeData&& makeData, const std::exception* error = nullptr)
    {
        logWith(LogLevel::error, message, std::forward<MakeData>(makeData), error);
    }

private:
    template <std::invocable MakeData>
    static void logWith(LogLevel level, std::string_view message, MakeData&& makeData,
                        const std::exception* error = nullptr)
    {
        if (isEnabled(level))
            log(level, message, std::optional<Data>(std::forward<MakeData>(makeData)()), error);
    }
};

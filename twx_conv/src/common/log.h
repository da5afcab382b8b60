#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class LogLevel { verbose, debug, info, warn, error };

int logLevelValue(LogLevel level);         // 1000 ... 5000
std::string logLevelLabel(LogLevel level); // "Verbose" ... "Error"
std::string toString(LogLevel level);      // "LogLevel.warn"
std::optional<LogLevel> logLevelByName(std::string_view name);

// The converter's own leveled log. Records are compact JSON {"message", "data"?} written to
// the debugging log under "<base name>.<label>"; settings are process-wide.
class Log {
public:
    using Data = nlohmann::ordered_json;

    static void config();
    static void log(LogLevel level, std::string_view message, const std::optional<Data>& data = std::nullopt,
                    const std::exception* error = nullptr);

    static void verbose(std::string_view message, const std::optional<Data>& data = std::nullopt);
    static void debug(std::string_view message, const std::optional<Data>& data = std::nullopt);
    static void info(std::string_view message);
    static void warn(std::string_view message, const std::optional<Data>& data = std::nullopt);
    static void error(std::string_view message, const std::optional<Data>& data = std::nullopt,
                      const std::exception* error = nullptr);

    // Where records go; tests capture them. Receives logger name and JSON text.
    using Sink = std::function<void(const std::string& loggerName, const std::string& json, const std::exception* error)>;
    static void setSink(Sink sink);
};

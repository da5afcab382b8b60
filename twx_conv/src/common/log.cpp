#include "common/log.h"

#include <QDateTime>
#include <QDebug>

#include <array>
#include <mutex>

namespace {

struct LogSettings {
    std::mutex mutex;
    LogLevel outputLevel = LogLevel::verbose;
    std::string baseName = "Twx2Convert";
    Log::Sink sink;
};

LogSettings& settings()
{
    static LogSettings instance;
    return instance;
}

constexpr std::array<const char*, 5> kNames = {"verbose", "debug", "info", "warn", "error"};
constexpr std::array<const char*, 5> kLabels = {"Verbose", "Debug", "Info", "Warn", "Error"};

} // namespace

int logLevelValue(LogLevel level) { return (static_cast<int>(level) + 1) * 1000; }

std::string logLevelLabel(LogLevel level) { return kLabels.at(static_cast<size_t>(level)); }

std::string toString(LogLevel level) { return std::string("LogLevel.") + kNames.at(static_cast<size_t>(level)); }

std::optional<LogLevel> logLevelByName(std::string_view name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return static_cast<LogLevel>(i);
    }
    return std::nullopt;
}

void Log::config()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.outputLevel = LogLevel::verbose;
    s.baseName = "Twx2Convert";
}

void Log::setSink(Sink sink)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

void Log::log(LogLevel level, std::string_view message, const std::optional<Data>& data, const std::exception* error)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    if (logLevelValue(level) < logLevelValue(s.outputLevel))
        return;
#ifdef NDEBUG
    // Release builds write the debugging log nowhere.
    if (!s.sink)
        return;
#endif
    const std::string loggerName = s.baseName + "." + logLevelLabel(level);
    Data record;
    record["message"] = std::string(message);
    if (data)
        record["data"] = *data;
    const std::string json = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (s.sink) {
        s.sink(loggerName, json, error);
        return;
    }
    const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    if (error)
        qDebug().noquote() << time << loggerName.c_str() << json.c_str() << "error:" << error->what();
    else
        qDebug().noquote() << time << loggerName.c_str() << json.c_str();
}

void Log::verbose(std::string_view message, const std::optional<Data>& data) { log(LogLevel::verbose, message, data); }
void Log::debug(std::string_view message, const std::optional<Data>& data) { log(LogLevel::debug, message, data); }
void Log::info(std::string_view message) { log(LogLevel::info, message); }
void Log::warn(std::string_view message, const std::optional<Data>& data) { log(LogLevel::warn, message, data); }
void Log::error(std::string_view message, const std::optional<Data>& data, const std::exception* err)
{
    log(LogLevel::error, message, data, err);
}

/*
 * Implements the leveled log: each level maps to its own Qt category and message type, and a
 * record is written only when both the global output level and that category allow it. The record
 * text is a timestamp and the compact JSON of message and data, then the error text and call stack
 * when an error is given.
 */
#include "common/log.h"

#include "common/call_stack.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <array>
#include <atomic>

namespace {

#ifdef NDEBUG
constexpr QtMsgType kLowestEnabled = QtFatalMsg; // nothing, unless rules turn a category on
#else
constexpr QtMsgType kLowestEnabled = QtDebugMsg;
#endif

Q_LOGGING_CATEGORY(lcVerbose, "Twx2Convert.Verbose", kLowestEnabled)
Q_LOGGING_CATEGORY(lcDebug, "Twx2Convert.Debug", kLowestEnabled)
Q_LOGGING_CATEGORY(lcInfo, "Twx2Convert.Info", kLowestEnabled)
Q_LOGGING_CATEGORY(lcWarn, "Twx2Convert.Warn", kLowestEnabled)
Q_LOGGING_CATEGORY(lcError, "Twx2Convert.Error", kLowestEnabled)

std::atomic<LogLevel> outputLevel{LogLevel::verbose};

// Both tables are indexed by the LogLevel's underlying value, so their order must match the
// enumeration.
constexpr std::array<const char*, 5> kNames = {"verbose", "debug", "info", "warn", "error"};
constexpr std::array<const char*, 5> kLabels = {"Verbose", "Debug", "Info", "Warn", "Error"};

// Error breaks out of the switch, and so would any value outside the five, landing on the error
// category.
const QLoggingCategory& category(LogLevel level)
{
    switch (level) {
    case LogLevel::verbose: return lcVerbose();
    case LogLevel::debug: return lcDebug();
    case LogLevel::info: return lcInfo();
    case LogLevel::warn: return lcWarn();
    case LogLevel::error: break;
    }
    return lcError();
}

// Verbose and debug both become QtDebugMsg; only their categories tell them apart.
QtMsgType messageType(LogLevel level)
{
    switch (level) {
    case LogLevel::verbose:
    case LogLevel::debug: return QtDebugMsg;
    case LogLevel::info: return QtInfoMsg;
    case LogLevel::warn: return QtWarningMsg;
    case LogLevel::error: break;
    }
    return QtCriticalMsg;
}

} // namespace

int logLevelValue(LogLevel level)
{
    return (static_cast<int>(level) + 1) * 1000;
}

std::string logLevelLabel(LogLevel level)
{
    return kLabels.at(static_cast<size_t>(level));
}

std::string toString(LogLevel level)
{
    return std::string("LogLevel.") + kNames.at(static_cast<size_t>(level));
}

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
    outputLevel.store(LogLevel::verbose);
}

bool Log::isEnabled(LogLevel level)
{
    // Both checks must pass: the level must reach the output level, which verbose lets through for
    // all, and the level's category must be enabled for its Qt message type.
    return logLevelValue(level) >= logLevelValue(outputLevel.load()) && category(level).isEnabled(messageType(level));
}

void Log::log(LogLevel level, std::string_view message, const std::optional<Data>& data, const std::exception* error)
{
    if (!isEnabled(level))
        return;
    Data record;
    record["message"] = std::string(message);
    if (data)
        record["data"] = *data;
    std::string text = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    text += ' ';
    // The replace error handler substitutes invalid UTF-8 instead of throwing, so a bad byte in a
    // message cannot make logging throw.
    text += record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (error) {
        text += " error: ";
        text += error->what();
        const std::string stack = currentCallStack();
        if (!stack.empty()) {
            text += '\n';
            text += stack;
        }
    }
    const QLoggingCategory& target = category(level);
    // A logger with no file, line or function, carrying the level's category name so that category
    // rules apply to it.
    QMessageLogger logger(nullptr, 0, nullptr, target.categoryName());
    switch (messageType(level)) {
    case QtDebugMsg: logger.debug("%s", text.c_str()); break;
    case QtInfoMsg: logger.info("%s", text.c_str()); break;
    case QtWarningMsg: logger.warning("%s", text.c_str()); break;
    default: logger.critical("%s", text.c_str()); break;
    }
}

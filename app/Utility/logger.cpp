/*
 * Every logger writes through one process-wide sink behind one mutex, passing its own tag with
 * each line. With no sink set, builds without NDEBUG print "[LEVEL] tag: message" to stderr, and
 * builds with NDEBUG drop the line.
 */
#include "Utility/logger.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Logger::Sink& currentSink()
{
    static Logger::Sink sink;
    return sink;
}

const char* levelName(Logger::Level level)
{
    switch (level) {
    case Logger::Level::debug: return "DEBUG";
    case Logger::Level::info: return "INFO";
    case Logger::Level::error: return "ERROR";
    }
    // Unreachable for the three levels; keeps every path returning a string.
    return "";
}

} // namespace

Logger::Logger(std::string tag) : _tag(std::move(tag)) {}

void Logger::debug(std::string_view message) const
{
    write(Level::debug, message);
}
void Logger::info(std::string_view message) const
{
    write(Level::info, message);
}
void Logger::error(std::string_view message) const
{
    write(Level::error, message);
}

void Logger::setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void Logger::write(Level level, std::string_view message) const
{
    std::lock_guard lock(sinkMutex());
    // The sink runs with the mutex held, so lines from different threads never interleave.
    if (currentSink()) {
        currentSink()(level, _tag, message);
        return;
    }
#ifdef NDEBUG
    (void)level;
    (void)message;
#else
    // %.*s with the size prints exactly the view, which need not end in a null character.
    std::fprintf(stderr, "[%s] %s: %.*s\n", levelName(level), _tag.c_str(), static_cast<int>(message.size()),
                 message.data());
#endif
}

/*
 * Captures one log channel's formatted lines in memory for tests. The constructor installs the
 * object with SetLogChannel and keeps the writer it replaced, and the destructor puts that writer
 * back. Recorders on the same channel must therefore end in reverse order of creation. Copying is
 * deleted so the restore happens once.
 */
#pragma once

#include "log_channels.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Installs itself as one log channel's writer for its lifetime and keeps the lines.
class RecordingLog : public CLogManager {
public:
    explicit RecordingLog(LogChannel channel) : m_channel(channel), m_previous(SetLogChannel(channel, this)) {}
    ~RecordingLog() override { SetLogChannel(m_channel, m_previous); }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    void LogPrintf(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        char text[4096];
        // Text beyond 4095 characters is cut off by vsnprintf.
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        // The lock lets other threads log while the test reads or clears the lines.
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.emplace_back(text);
    }
    // Wide and hex output is dropped, so only narrow lines are recorded.
    void LogPrintfW(const wchar_t*, ...) override {}
    void LogHexDump(const void*, size_t) override {}

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.clear();
    }

private:
    LogChannel m_channel;
    CLogManager* m_previous;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

/*
 * Keeps one process-wide writer pointer per log channel, indexed by the LogChannel value, with the
 * channel's mapping name at the same index in kNames. Log answers the installed writer or a shared
 * writer that discards everything, and CLogChannelSet owns one shared-memory writer per channel
 * and installs each as it is made.
 */
#include "log_channels.h"

#include "log_manager_win.h"

namespace {

// The order must match the LogChannel enumerators, because the enum value is used directly as the
// index.
constexpr const wchar_t* kNames[kLogChannelCount] = {
    L"Global\\ZELVO_RQD300_FWLOG",
    L"Global\\ZELVO_RQD300_PRJ_SEARCH_LOG",
    L"Global\\ZELVO_RQD300_SEARCH_THREAD_LOG",
    L"Global\\ZELVO_RQD300_DISPLAY_CAPTURE_LOG",
    L"Global\\ZELVO_RQD300_PRJCONTROL_LOG",
    L"Global\\ZELVO_RQD300_AUDIO_LOG",
    L"Global\\ZELVO_RQD300_AUDIOP_LOG",
    L"Global\\ZELVO_RQD300_UI_LOG",
    L"Global\\ZELVO_RQD300_PERFORMANCE_LOG",
    L"Global\\ZELVO_RQD300_AUDIOPERFORMANCE_LOG",
    L"Global\\ZELVO_RQD300_MOVIESENDING_LOG",
    L"Global\\ZELVO_RQD300_DORV_SERVICE_LOG",
    L"Global\\ZELVO_RQD300_WOMBEL_CTRL_LOG",
    L"Global\\ZELVO_RQD300_UD_SERVICE_LOG",
    L"Global\\ZELVO_RQD300_UD_DEVICE_LOG",
};

class CNullLog : public CLogManager {
public:
    void LogPrintf(const char*, ...) override {}
    void LogPrintfW(const wchar_t*, ...) override {}
    void LogHexDump(const void*, size_t) override {}
};

CNullLog g_nullLog;
CLogManager* g_channels[kLogChannelCount] = {};

size_t IndexOf(LogChannel channel)
{
    return static_cast<size_t>(channel);
}

} // namespace

const wchar_t* LogChannelName(LogChannel channel)
{
    return kNames[IndexOf(channel)];
}

CLogManager& Log(LogChannel channel)
{
    CLogManager* writer = g_channels[IndexOf(channel)];
    // An empty slot falls back to g_nullLog, so callers never need a null check.
    return writer != nullptr ? *writer : g_nullLog;
}

CLogManager* SetLogChannel(LogChannel channel, CLogManager* writer)
{
    CLogManager* previous = g_channels[IndexOf(channel)];
    g_channels[IndexOf(channel)] = writer;
    return previous;
}

CLogChannelSet::CLogChannelSet()
{
    for (size_t i = 0; i < kLogChannelCount; ++i) {
        m_channels[i] = std::make_unique<CLogManagerWin>(kNames[i]);
        g_channels[i] = m_channels[i].get();
    }
}

CLogChannelSet::~CLogChannelSet()
{
    // Each global slot is cleared before its writer is destroyed, so Log stops handing out a
    // writer before it is freed. The condition i-- > 0 walks from 14 down to 0.
    for (size_t i = kLogChannelCount; i-- > 0;) {
        g_channels[i] = nullptr;
        m_channels[i].reset();
    }
}

#pragma once

#include "log_manager.h"

#include <array>
#include <memory>

// The product's fifteen log channels, in the order in which the process opens them.
enum class LogChannel {
    FWLOG,
    PRJ_SEARCH_LOG,
    SEARCH_THREAD_LOG,
    DISPLAY_CAPTURE_LOG,
    PRJCONTROL_LOG,
    AUDIO_LOG,
    AUDIOP_LOG,
    UI_LOG,
    PERFORMANCE_LOG,
    AUDIOPERFORMANCE_LOG,
    MOVIESENDING_LOG,
    DORV_SERVICE_LOG,
    WOMBEL_CTRL_LOG,
    UD_SERVICE_LOG,
    UD_DEVICE_LOG,
};

inline constexpr size_t kLogChannelCount = 15;

// The mapping name of a channel, e.g. L"Global\\ZELVO_RQD300_DORV_SERVICE_LOG".
const wchar_t* LogChannelName(LogChannel channel);

// The process-wide writer of a channel. Before the channels are opened, and for a channel
// that is not installed, lines go nowhere.
CLogManager& Log(LogChannel channel);

// Installs a writer for one channel (tests record lines this way); answers the previous one.
CLogManager* SetLogChannel(LogChannel channel, CLogManager* writer);

// Opens all fifteen channels in order and installs them; closes them in reverse order.
class CLogChannelSet {
public:
    CLogChannelSet();
    ~CLogChannelSet();
    CLogChannelSet(const CLogChannelSet&) = delete;
    CLogChannelSet& operator=(const CLogChannelSet&) = delete;

private:
    std::array<std::unique_ptr<CLogManager>, kLogChannelCount> m_channels;
};

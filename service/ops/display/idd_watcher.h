#pragma once

#include "display/indirect_display_mgr.h"

#include <atomic>
#include <functional>

// The watcher's routine: disables the indirect display adapter about every 5 seconds
// unless an application's mutex exists; it looks at the stop flag between 100 ms waits.
class IddWatcher {
public:
    using Sleeper = std::function<void(unsigned milliseconds)>;

    static constexpr unsigned kWait = 100;
    static constexpr int kWaitsPerPass = 50;

    IddWatcher(CIndirectDisplayMgr& manager, const std::atomic<unsigned char>& stop, Sleeper sleep);

    // Runs until the stop flag is set; answers the thread's exit code 0.
    unsigned long Run();

private:
    CIndirectDisplayMgr& m_manager;
    const std::atomic<unsigned char>& m_stop;
    Sleeper m_sleep;
};

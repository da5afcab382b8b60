/*
 * Loops until stopped: each pass asks the manager to disable the adapter, mutexes checked, then
 * waits 50 times 100 ms, testing the stop flag before every wait.
 */
#include "display/idd_watcher.h"

#include <utility>

IddWatcher::IddWatcher(CIndirectDisplayMgr& manager, const std::atomic<unsigned char>& stop, Sleeper sleep)
    : m_manager(manager), m_stop(stop), m_sleep(std::move(sleep))
{
}

unsigned long IddWatcher::Run()
{
    for (;;) {
        m_manager.EnableDisplayAdapter(false, true);
        for (int i = 0; i < kWaitsPerPass; ++i) {
            if (m_stop.load() != 0) {
                return 0;
            }
            m_sleep(kWait);
        }
        if (m_stop.load() != 0) {
            return 0;
        }
    }
}

/*
 * Declares the single simulated engine that every export forwards to. Engine state sits beside
 * _mutex: the listener pointers, the records handed to the application, the saved passphrases and
 * the search counters. Next to it is a task queue with its own mutex, condition variable, worker
 * thread and stop flag. Methods that raise events schedule Tasks on that queue, so the export can
 * return before its callbacks fire.
 */
#pragma once

#include "passphrase_store.h"
#include "scenario.h"
#include "krv_engn/vexa_utils_native.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The engine's state behind the exports. Callbacks run on a worker thread of its
// own, one after the other, in the order in which they were scheduled.
class EngineSim {
public:
    // Each export reaches the engine only through this reference; the constructor is private, so
    // no other object can be made outside the class.
    static EngineSim& instance();
    ~EngineSim();

    bool isNeedFirewallSetting(const char16_t* appName, const char16_t* appPath);
    std::int32_t setFirewallSetting(const char16_t* appName, const char16_t* appPath);
    std::int32_t initialize(const char16_t* settingKey, const char16_t* mutexName, const char16_t* locale);
    void setSearchEventListener(VexaSearchEndCallback searchEnd, VexaSearchPjInfoCallback pjInfo);
    void setConnectEventListener(VexaConnectedCallback connected, VexaConnectFailedCallback failed,
                                 VexaDisconnectedCallback disconnected, VexaMultiClientConnectedCallback multiClient,
                                 VexaBecomeClientModeCallback clientMode, VexaNotifySuspendOSCallback suspend);
    void clearSearchEventListener();
    void clearConnectEventListener();
    std::int32_t uninitialize();
    std::int32_t startAutoSearch(bool onlyManualSearch);
    std::int32_t startManualSearch(const char16_t* ipAddress);
    std::int32_t stopSearch();
    std::int32_t deletePjInfo(NativePjInfo* pjInfo);
    std::int32_t startConnectPreSearch(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info);
    std::int32_t startConnect(NativePjInfo* pjInfo, NativeConnectInfo* info);
    std::int32_t startDisconnect();
    void disconnectWLAN();
    std::int32_t setFlag(const char* exportName, bool value);
    std::int32_t setNumber(const char* exportName, std::int32_t value);
    std::int32_t getWLANPowerStatus(std::int32_t kind, std::int32_t* status);
    std::int32_t recoveryFirewallSetting(bool value);

private:
    // A queued unit of work: a delay in milliseconds and the function the worker calls.
    struct Task {
        int delayMs;
        std::function<void()> run; // runs with _mutex held
    };
    // Owns a NativePjInfo given to the application; returned marks that it came back through
    // deletePjInfo, so a repeat return can be refused.
    struct IssuedRecord {
        std::unique_ptr<NativePjInfo> record;
        bool returned = false;
    };

    EngineSim() = default;
    Scenario scenario();
    void schedule(int delayMs, std::function<void()> run);
    void workerLoop();
    void stopWorker();
    void scheduleSearch(const char* kind, std::vector<SimProjector> found, std::int32_t result);
    void reportLeakedRecords();

    std::mutex _mutex;
    VexaSearchEndCallback _searchEnd = nullptr;
    VexaSearchPjInfoCallback _searchPjInfo = nullptr;
    VexaConnectedCallback _connected = nullptr;
    VexaConnectFailedCallback _connectFailed = nullptr;
    VexaDisconnectedCallback _disconnected = nullptr;
    VexaMultiClientConnectedCallback _multiClientConnected = nullptr;
    VexaBecomeClientModeCallback _becomeClientMode = nullptr;
    VexaNotifySuspendOSCallback _notifySuspendOS = nullptr;
    // Keyed by the raw pointer the application holds, so deletePjInfo can look up exactly what it
    // is given.
    std::map<NativePjInfo*, IssuedRecord> _records;
    PassphraseStore _passphrases;
    // Searches are numbered; a stop drops the reports still queued for the running one.
    std::uint64_t _searchCount = 0;
    std::uint64_t _stoppedSearch = 0;
    bool _searchRunning = false;

    std::mutex _queueMutex;
    std::condition_variable _queueChanged;
    std::deque<Task> _queue;
    std::thread _worker;
    bool _stopping = false;
};

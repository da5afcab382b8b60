/*
 * Answers each KRV_ENGN export from a scenario reread on every call, journals the calls with their
 * arguments, and plays the engine's callbacks back on one worker thread. Exports that start work
 * decide the outcome at call time and queue callbacks. The worker runs these in order, each after
 * its own delay and under _mutex, and looks up the listener only as it fires, so clearing a
 * listener silences queued events. Records passed to searchPjInfo stay owned here until
 * uninitialize, which stops the worker and journals those never deleted.
 */
#include "engine_sim.h"

#include "journal.h"
#include "utf16_fields.h"
#include "runtime/utf16_to_utf8.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using Json = nlohmann::ordered_json;

namespace {

// The search-end result for a failed join, the connect-failure reason for a wrong keyword and the
// security type that requires a passphrase.
constexpr std::int32_t kSearchEndErrorChangeSSID = 1;
constexpr std::int32_t kConnectFailedIllegalKeyword = 1;
constexpr std::int32_t kPjStatusNeedPreConnectSearch = 6;
constexpr std::int32_t kSecurityNeedPassphrase = 2;

// One journal entry per export call; the result is left out when null, which the void exports
// pass.
void journalCall(const char* name, Json args, const Json& result)
{
    Json entry;
    entry["call"] = name;
    entry["args"] = std::move(args);
    if (!result.is_null())
        entry["result"] = result;
    writeJournal(entry);
}

// Problems go both to the journal, with details merged into the top level of the entry, and to
// stderr.
void journalProblem(const char* problem, Json details = Json::object())
{
    Json entry;
    entry["problem"] = problem;
    for (auto& [key, value] : details.items())
        entry[key] = value;
    writeJournal(entry);
    std::fprintf(stderr, "KRV_ENGN: %s %s\n", problem, details.dump().c_str());
}

// Formats the six bytes as lowercase two-digit hex joined by dashes; buf holds exactly a dash, two
// digits and the terminator.
std::string hexBytes(const unsigned char* bytes)
{
    std::string out;
    char buf[4];
    for (int i = 0; i < kByteFieldSize; ++i) {
        std::snprintf(buf, sizeof buf, i ? "-%02x" : "%02x", bytes[i]);
        out += buf;
    }
    return out;
}

// Reads that format back: one group per dash-separated part, at most six, each parsed as hex;
// missing groups leave their bytes unchanged and an unparsable group gives 0, so "0a-ff" fills the
// first two bytes only.
void parseHexBytes(const std::string& text, unsigned char* bytes)
{
    int i = 0;
    std::size_t start = 0;
    while (i < kByteFieldSize && start <= text.size() && !text.empty()) {
        std::size_t dash = text.find('-', start);
        std::string group = text.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        bytes[i++] = static_cast<unsigned char>(std::strtoul(group.c_str(), nullptr, 16));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
}

// Text fields are read up to their fixed unit counts and converted to UTF-8; invalid UTF-16 is
// journaled as an empty string.
Json pjInfoToJson(const NativePjInfo& p)
{
    Json j;
    j["id"] = p.id;
    j["ssid"] = utf16ToUtf8(fromField(p.ssid, kPjSsidUnits));
    j["name"] = utf16ToUtf8(fromField(p.name, kPjNameUnits));
    j["ipAddress"] = utf16ToUtf8(fromField(p.ipAddress, kPjIpAddressUnits));
    j["uniqInfo"] = hexBytes(p.uniqInfo);
    j["pjStatus"] = p.pjStatus;
    j["securityType"] = p.securityType;
    j["needKeyword"] = p.needKeyword;
    j["isFindManualMode"] = p.isFindManualMode;
    j["isFindEasyMode"] = p.isFindEasyMode;
    j["bNetworkPathWireless"] = p.bNetworkPathWireless;
    j["randomData"] = hexBytes(p.randomData);
    j["otherAppInfo"] = p.otherAppInfo;
    j["nDorvVersion"] = p.nDorvVersion;
    return j;
}

std::unique_ptr<NativePjInfo> makeRecord(const SimProjector& p)
{
    auto record = std::make_unique<NativePjInfo>();
    // Zeroing first leaves every unused unit, byte field and padding byte at zero.
    std::memset(record.get(), 0, sizeof(NativePjInfo));
    record->id = p.id;
    toField(utf8ToUtf16(p.ssid), record->ssid, kPjSsidUnits);
    toField(utf8ToUtf16(p.name), record->name, kPjNameUnits);
    toField(utf8ToUtf16(p.ipAddress), record->ipAddress, kPjIpAddressUnits);
    parseHexBytes(p.uniqInfo, record->uniqInfo);
    record->pjStatus = p.pjStatus;
    record->securityType = p.securityType;
    record->needKeyword = p.needKeyword;
    record->isFindManualMode = p.isFindManualMode;
    record->isFindEasyMode = p.isFindEasyMode;
    record->bNetworkPathWireless = p.bNetworkPathWireless;
    // randomData is taken byte for byte from the scenario string, at most six bytes; a shorter
    // string leaves the rest zero.
    for (std::size_t i = 0; i < p.randomData.size() && i < kByteFieldSize; ++i)
        record->randomData[i] = static_cast<unsigned char>(p.randomData[i]);
    record->otherAppInfo = p.otherAppInfo;
    record->nDorvVersion = p.nDorvVersion;
    return record;
}

} // namespace

// One engine per process, created on first use; its destructor stops the worker thread.
EngineSim& EngineSim::instance()
{
    static EngineSim engine;
    return engine;
}

EngineSim::~EngineSim()
{
    stopWorker();
}

// Rereads the scenario on every call, so a change takes effect at the next export; an unreadable
// scenario is journaled and replaced by a default one.
Scenario EngineSim::scenario()
{
    try {
        return Scenario::load();
    } catch (const std::exception& e) {
        journalProblem("scenarioUnreadable", {{"error", e.what()}});
        return {};
    }
}

void EngineSim::schedule(int delayMs, std::function<void()> run)
{
    std::lock_guard lock(_queueMutex);
    // The worker starts on first need and again after stopWorker has joined it, so _stopping is
    // reset first.
    if (!_worker.joinable()) {
        _stopping = false;
        _worker = std::thread([this] { workerLoop(); });
    }
    _queue.push_back({delayMs, std::move(run)});
    _queueChanged.notify_all();
}

// Runs tasks in queue order, waiting each task's delay only after it reaches the front, so delays
// add up: three tasks of 100 ms fire at about 100, 200 and 300 ms.
void EngineSim::workerLoop()
{
    std::unique_lock queueLock(_queueMutex);
    for (;;) {
        _queueChanged.wait(queueLock, [this] { return _stopping || !_queue.empty(); });
        if (_stopping)
            return;
        Task task = std::move(_queue.front());
        _queue.pop_front();
        // Waiting releases the queue lock; a stop during the delay returns at once and drops the
        // task.
        if (task.delayMs > 0 &&
            _queueChanged.wait_for(queueLock, std::chrono::milliseconds(task.delayMs), [this] { return _stopping; }))
            return;
        // The queue lock is released while a task runs so exports can still queue tasks; the task
        // holds _mutex instead, which exports take while they change listeners and records.
        queueLock.unlock();
        try {
            std::lock_guard lock(_mutex);
            task.run();
        } catch (const std::exception& e) {
            // A throwing task is journaled and the loop goes on with the next one.
            journalProblem("callbackFailed", {{"error", e.what()}});
        }
        queueLock.lock();
    }
}

void EngineSim::stopWorker()
{
    {
        std::lock_guard lock(_queueMutex);
        // Pending tasks are dropped, not run; a task already running finishes before join returns.
        _stopping = true;
        _queue.clear();
        _queueChanged.notify_all();
    }
    if (_worker.joinable())
        _worker.join();
}

void EngineSim::reportLeakedRecords()
{
    // Called with _mutex held; each record never returned through deletePjInfo is journaled by id,
    // then all records are freed.
    for (const auto& [pointer, issued] : _records)
        if (!issued.returned)
            journalProblem("pjInfoNeverDeleted", {{"id", issued.record->id}});
    _records.clear();
}

bool EngineSim::isNeedFirewallSetting(const char16_t* appName, const char16_t* appPath)
{
    bool result = scenario().returnOf("VexaUtils_IsNeedFirewallSetting") != 0;
    journalCall("VexaUtils_IsNeedFirewallSetting",
                {{"appName", utf16ToUtf8(fromArgument(appName))}, {"appPath", utf16ToUtf8(fromArgument(appPath))}},
                result);
    return result;
}

std::int32_t EngineSim::setFirewallSetting(const char16_t* appName, const char16_t* appPath)
{
    auto result = static_cast<std::int32_t>(scenario().returnOf("VexaUtils_SetFirewallSetting"));
    journalCall("VexaUtils_SetFirewallSetting",
                {{"appName", utf16ToUtf8(fromArgument(appName))}, {"appPath", utf16ToUtf8(fromArgument(appPath))}},
                result);
    return result;
}

std::int32_t EngineSim::initialize(const char16_t* settingKey, const char16_t* mutexName, const char16_t* locale)
{
    Scenario sc = scenario();
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_Initialize"));
    {
        std::lock_guard lock(_mutex);
        // Saved passphrases are reset to the scenario's list on each initialize; listeners and
        // issued records are kept.
        _passphrases.clear();
        for (const auto& [ssid, passPhrase] : sc.savedPassPhrases)
            _passphrases.save(ssid, passPhrase);
        _searchRunning = false;
    }
    journalCall("VexaUtils_Initialize",
                {{"settingKey", utf16ToUtf8(fromArgument(settingKey))},
                 {"mutexName", utf16ToUtf8(fromArgument(mutexName))},
                 {"locale", utf16ToUtf8(fromArgument(locale))}},
                result);
    return result;
}

void EngineSim::setSearchEventListener(VexaSearchEndCallback searchEnd, VexaSearchPjInfoCallback pjInfo)
{
    {
        std::lock_guard lock(_mutex);
        _searchEnd = searchEnd;
        _searchPjInfo = pjInfo;
    }
    // Only whether each callback was given is journaled; a null callback makes the matching event
    // a no-op when it fires.
    journalCall("VexaUtils_SetSearchEventListener",
                {{"searchEnd", searchEnd != nullptr}, {"searchPjInfo", pjInfo != nullptr}}, nullptr);
}

void EngineSim::setConnectEventListener(VexaConnectedCallback connected, VexaConnectFailedCallback failed,
                                        VexaDisconnectedCallback disconnected,
                                        VexaMultiClientConnectedCallback multiClient,
                                        VexaBecomeClientModeCallback clientMode, VexaNotifySuspendOSCallback suspend)
{
    {
        std::lock_guard lock(_mutex);
        _connected = connected;
        _connectFailed = failed;
        _disconnected = disconnected;
        _multiClientConnected = multiClient;
        _becomeClientMode = clientMode;
        _notifySuspendOS = suspend;
    }
    journalCall("VexaUtils_SetConnectEventListener",
                {{"connected", connected != nullptr},
                 {"connectFailed", failed != nullptr},
                 {"disconnected", disconnected != nullptr},
                 {"multiClientConnected", multiClient != nullptr},
                 {"becomeClientMode", clientMode != nullptr},
                 {"notifySuspendOS", suspend != nullptr}},
                nullptr);
}

void EngineSim::clearSearchEventListener()
{
    {
        std::lock_guard lock(_mutex);
        // Tasks already queued still run, but they find the pointers null and return without
        // calling back.
        _searchEnd = nullptr;
        _searchPjInfo = nullptr;
    }
    journalCall("VexaUtils_ClearSearchEventListener", Json::object(), nullptr);
}

void EngineSim::clearConnectEventListener()
{
    {
        std::lock_guard lock(_mutex);
        _connected = nullptr;
        _connectFailed = nullptr;
        _disconnected = nullptr;
        _multiClientConnected = nullptr;
        _becomeClientMode = nullptr;
        _notifySuspendOS = nullptr;
    }
    journalCall("VexaUtils_ClearConnectEventListener", Json::object(), nullptr);
}

std::int32_t EngineSim::uninitialize()
{
    auto result = static_cast<std::int32_t>(scenario().returnOf("VexaUtils_Uninitialize"));
    // The worker is joined before _mutex is taken: a running task holds _mutex, so taking it first
    // could leave join waiting on a task that waits for the lock.
    stopWorker();
    journalCall("VexaUtils_Uninitialize", Json::object(), result);
    std::lock_guard lock(_mutex);
    reportLeakedRecords();
    return result;
}

// Called with _mutex held. Each search gets a number that record callbacks compare with
// _stoppedSearch when they fire, so after stopSearch during search 3 the remaining records of
// search 3 are dropped while those of a later search 4 still arrive.
void EngineSim::scheduleSearch(const char* kind, std::vector<SimProjector> found, std::int32_t result)
{
    int delay = scenario().callbackDelayMs;
    std::uint64_t search = ++_searchCount;
    _searchRunning = true;
    for (auto& projector : found)
        schedule(delay, [this, projector, search] {
            if (search <= _stoppedSearch || !_searchPjInfo)
                return;
            auto record = makeRecord(projector);
            NativePjInfo* pointer = record.get();
            // The record stays owned here, keyed by the address the callback receives, until
            // uninitialize; deletePjInfo only marks it returned.
            _records[pointer] = {std::move(record), false};
            writeJournal(Json{{"callback", "searchPjInfo"}, {"id", projector.id}});
            _searchPjInfo(pointer);
        });
    std::string searchKind = kind;
    // searchEnd is queued after all records and is delivered even for a stopped search.
    schedule(delay, [this, result, searchKind, search] {
        // Only the newest search clears the running flag, so an older search ending does not hide
        // a newer one from stopSearch.
        if (search == _searchCount)
            _searchRunning = false;
        if (!_searchEnd)
            return;
        writeJournal(Json{{"callback", "searchEnd"}, {"kind", searchKind}, {"result", result}});
        _searchEnd(result);
    });
}

std::int32_t EngineSim::startAutoSearch(bool onlyManualSearch)
{
    Scenario sc = scenario();
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_StartAutoSearch"));
    journalCall("VexaUtils_StartAutoSearch", {{"onlyManualSearch", onlyManualSearch}}, result);
    // A non-zero scripted return starts no search and queues no callbacks.
    if (result != 0)
        return result;
    std::vector<SimProjector> found;
    // Manual-mode projectors are always found, easy-mode ones only when onlyManualSearch is false,
    // so a projector with only isFindEasyMode set is missed by autoManualOnly.
    for (const auto& p : sc.projectors)
        if (p.isFindManualMode == 1 || (!onlyManualSearch && p.isFindEasyMode == 1))
            found.push_back(p);
    std::lock_guard lock(_mutex);
    scheduleSearch(onlyManualSearch ? "autoManualOnly" : "auto", std::move(found),
                   onlyManualSearch ? sc.manualOnlyAutoSearchResult : sc.autoSearchResult);
    return result;
}

std::int32_t EngineSim::startManualSearch(const char16_t* ipAddress)
{
    Scenario sc = scenario();
    std::string address = utf16ToUtf8(fromArgument(ipAddress));
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_StartManualSearch"));
    journalCall("VexaUtils_StartManualSearch", {{"ipAddress", address}}, result);
    if (result != 0)
        return result;
    std::vector<SimProjector> found;
    for (const auto& p : sc.projectors)
        if (p.ipAddress == address)
            found.push_back(p);
    std::lock_guard lock(_mutex);
    scheduleSearch("manual", std::move(found), sc.manualSearchResult);
    return result;
}

std::int32_t EngineSim::stopSearch()
{
    auto result = static_cast<std::int32_t>(scenario().returnOf("VexaUtils_StopSearch"));
    journalCall("VexaUtils_StopSearch", Json::object(), result);
    std::lock_guard lock(_mutex);
    // A stop marks every search up to the newest as stopped, but only while one is running and the
    // scripted result is 0.
    if (result == 0 && _searchRunning)
        _stoppedSearch = _searchCount;
    return result;
}

std::int32_t EngineSim::deletePjInfo(NativePjInfo* pjInfo)
{
    std::lock_guard lock(_mutex);
    auto it = _records.find(pjInfo);
    std::int32_t result = 0;
    // An unknown pointer or a second delete returns -1 and is journaled as a problem; the call's
    // journal entry carries id -1 for an unknown pointer.
    if (it == _records.end()) {
        journalProblem("pjInfoUnknown");
        result = -1;
    } else if (it->second.returned) {
        journalProblem("pjInfoDeletedTwice", {{"id", it->second.record->id}});
        result = -1;
    } else {
        // Kept until uninitialise so that a second delete is still recognised.
        it->second.returned = true;
    }
    journalCall("VexaUtils_DeletePjInfo", {{"id", it == _records.end() ? -1 : it->second.record->id}}, result);
    return result;
}

std::int32_t EngineSim::startConnectPreSearch(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info)
{
    Scenario sc = scenario();
    // Null records return -1 before the call itself is journaled.
    if (!pjInfo || !info) {
        journalProblem("nullRecord", {{"export", "VexaUtils_StartConnectPreSearch"}});
        return -1;
    }
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_StartConnectPreSearch"));
    std::string passPhrase = utf16ToUtf8(fromField(info->wszPassPhrase, kPassPhraseUnits));
    const SimProjector* target = sc.projectorById(pjInfo->id);
    // The passphrase itself never goes into the journal.
    Json args{{"pjInfo", pjInfoToJson(*pjInfo)},
              {"connectMode", info->connectMode},
              {"passPhraseGiven", !passPhrase.empty()},
              {"passPhraseMatches", target && passPhrase == target->passPhrase},
              {"bSavePassPhrase", info->bSavePassPhrase}};
    journalCall("VexaUtils_StartConnectPreSearch", std::move(args), result);
    if (result != 0)
        return result;

    std::lock_guard lock(_mutex);
    std::vector<SimProjector> found;
    std::int32_t end = sc.preSearchResult;
    if (!target) {
        end = kSearchEndErrorChangeSSID;
    } else {
        // Only security type kSecurityNeedPassphrase needs a passphrase; an empty one falls back
        // to the saved passphrase for the SSID, while a given one must match the scenario's
        // exactly.
        bool needsPassphrase = target->securityType == kSecurityNeedPassphrase;
        bool joined = !needsPassphrase || (passPhrase.empty() ? _passphrases.matches(target->ssid, target->passPhrase)
                                                              : passPhrase == target->passPhrase);
        // A failed join queues no record and ends the pre-search with kSearchEndErrorChangeSSID,
        // as an unknown projector id does.
        if (!joined) {
            end = kSearchEndErrorChangeSSID;
        } else {
            // Saved only when a passphrase was given, it matched, and bSavePassPhrase is exactly
            // 1.
            if (needsPassphrase && !passPhrase.empty() && info->bSavePassPhrase == 1)
                _passphrases.save(target->ssid, passPhrase);
            // On success the single record delivered is the projector's joinedView, followed by
            // searchEnd with the scenario's preSearchResult.
            found.push_back(target->joinedView());
        }
    }
    scheduleSearch("preSearch", std::move(found), end);
    return result;
}

std::int32_t EngineSim::startConnect(NativePjInfo* pjInfo, NativeConnectInfo* info)
{
    Scenario sc = scenario();
    if (!pjInfo || !info) {
        journalProblem("nullRecord", {{"export", "VexaUtils_StartConnect"}});
        return -1;
    }
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_StartConnect"));
    std::string keyword = utf16ToUtf8(fromField(info->keyword, kKeywordUnits));
    journalCall("VexaUtils_StartConnect",
                {{"pjInfo", pjInfoToJson(*pjInfo)},
                 {"connectMode", info->connectMode},
                 {"userName", utf16ToUtf8(fromField(info->userName, kUserNameUnits))},
                 {"keyword", keyword}},
                result);
    if (result != 0)
        return result;

    const SimProjector* target = sc.projectorById(pjInfo->id);
    // A scripted failure wins over the keyword check; the keyword is checked only for a known
    // projector whose needKeyword is exactly 1.
    std::optional<std::int32_t> failReason = sc.connectFailReason;
    std::int32_t failDetail = sc.connectFailDetail;
    if (!failReason && target && target->needKeyword == 1 && keyword != target->keyword) {
        failReason = kConnectFailedIllegalKeyword;
        failDetail = 0;
    }
    std::lock_guard lock(_mutex);
    // On failure only connectFailed is queued; the scenario's afterConnect events are not.
    if (failReason) {
        schedule(sc.callbackDelayMs, [this, reason = *failReason, failDetail] {
            if (!_connectFailed)
                return;
            writeJournal(Json{{"callback", "connectFailed"}, {"reason", reason}, {"detail", failDetail}});
            _connectFailed(reason, failDetail);
        });
        return result;
    }
    schedule(sc.callbackDelayMs, [this] {
        if (!_connected)
            return;
        writeJournal(Json{{"callback", "connected"}});
        _connected();
    });
    // afterConnect events are queued after connected, in scenario order, each with its own delay;
    // an unrecognised name is journaled but calls nothing.
    for (const auto& event : sc.afterConnect)
        schedule(sc.callbackDelayMs, [this, event] {
            writeJournal(Json{{"callback", event.name}, {"reason", event.reason}});
            if (event.name == "suspendOS" && _notifySuspendOS)
                _notifySuspendOS();
            else if (event.name == "multiClientConnected" && _multiClientConnected)
                _multiClientConnected();
            else if (event.name == "becomeClientMode" && _becomeClientMode)
                _becomeClientMode();
            else if (event.name == "disconnected" && _disconnected)
                _disconnected(event.reason);
        });
    return result;
}

std::int32_t EngineSim::startDisconnect()
{
    Scenario sc = scenario();
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_StartDisconnect"));
    journalCall("VexaUtils_StartDisconnect", Json::object(), result);
    if (result != 0)
        return result;
    std::lock_guard lock(_mutex);
    // The reason is captured from this call's scenario, not reread when the callback fires.
    schedule(sc.callbackDelayMs, [this, reason = sc.disconnectReason] {
        if (!_disconnected)
            return;
        writeJournal(Json{{"callback", "disconnected"}, {"reason", reason}});
        _disconnected(reason);
    });
    return result;
}

void EngineSim::disconnectWLAN()
{
    journalCall("VexaUtils_DisconnectWLAN", Json::object(), nullptr);
}

// Returns the scripted value for the named export and changes no state; setNumber does the same
// for integer arguments.
std::int32_t EngineSim::setFlag(const char* exportName, bool value)
{
    auto result = static_cast<std::int32_t>(scenario().returnOf(exportName));
    journalCall(exportName, {{"value", value}}, result);
    return result;
}

std::int32_t EngineSim::setNumber(const char* exportName, std::int32_t value)
{
    auto result = static_cast<std::int32_t>(scenario().returnOf(exportName));
    journalCall(exportName, {{"value", value}}, result);
    return result;
}

std::int32_t EngineSim::getWLANPowerStatus(std::int32_t kind, std::int32_t* status)
{
    Scenario sc = scenario();
    auto result = static_cast<std::int32_t>(sc.returnOf("VexaUtils_GetWLANPowerStatus"));
    // status is written whenever it is non-null, even when the scripted result is an error.
    if (status)
        *status = sc.wlanPowerStatus;
    journalCall("VexaUtils_GetWLANPowerStatus", {{"kind", kind}, {"statusGiven", status != nullptr}}, result);
    return result;
}

std::int32_t EngineSim::recoveryFirewallSetting(bool value)
{
    // The export name keeps the header's spelling, RecovaryFirewallSetting, so the scenario key
    // must use it too.
    return setFlag("VexaUtils_RecovaryFirewallSetting", value);
}

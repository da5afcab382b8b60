/*
 * Stands in for the driver by routing every override through record, which appends the given name
 * to calls and returns the value preset in results under that exact name, or 0 when none is set.
 * The listener setters keep their handlers in search and connect, so a test can invoke them as if
 * the engine had fired. Calls taking pointers copy the pointed-to records into the last* fields or
 * keep the pointer in deleted. Arguments are folded into the recorded name, so each distinct
 * argument needs its own key in results.
 */
#pragma once

#include "Model/DriverInterface/vexa_utils_driver_interface.h"

#include <map>
#include <string>
#include <vector>

// Records every call by its export's short name and keeps the registered handlers,
// so tests can play the engine's events directly.
class FakeVexaUtilsDriver : public VexaUtilsDriverInterface {
public:
    std::vector<std::string> calls;
    // Keys must match the recorded name including any parenthesised argument, e.g.
    // "SetProjectionBand(7)"; a missing key yields 0.
    std::map<std::string, std::int32_t> results;
    VexaSearchEventHandlers search;
    VexaConnectEventHandlers connect;
    // Written to the caller's out-parameter by getWLANPowerStatus.
    std::int32_t wlanStatus = 0;
    // Addresses passed to deletePjInfo, in call order; they are only stored, never dereferenced.
    std::vector<NativePjInfo*> deleted;
    // Both startConnectPreSearch and startConnect overwrite lastPjInfo, so it holds the record of
    // whichever ran last.
    NativePjInfo lastPjInfo{};
    NativeConnectInfo lastConnectInfo{};
    NativeConnectPreSearchInfo lastPreSearchInfo{};

    std::int32_t record(const std::string& name)
    {
        calls.push_back(name);
        auto it = results.find(name);
        return it == results.end() ? 0 : it->second;
    }

    // True only when a nonzero result is preset under "IsNeedFirewallSetting".
    bool isNeedFirewallSetting() override { return record("IsNeedFirewallSetting") != 0; }
    std::int32_t setFirewallSetting() override { return record("SetFirewallSetting"); }
    std::int32_t initialize(const QString&) override { return record("Initialize"); }
    void setSearchEventListener(VexaSearchEventHandlers h) override
    {
        record("SetSearchEventListener");
        search = std::move(h);
    }
    void setConnectEventListener(VexaConnectEventHandlers h) override
    {
        record("SetConnectEventListener");
        connect = std::move(h);
    }
    void clearSearchEventListener() override { record("ClearSearchEventListener"); }
    void clearConnectEventListener() override { record("ClearConnectEventListener"); }
    std::int32_t uninitialize() override { return record("Uninitialize"); }
    std::int32_t startAutoSearch(bool manualOnly) override
    {
        return record(manualOnly ? "StartAutoSearch(true)" : "StartAutoSearch(false)");
    }
    std::int32_t startManualSearch(const QString&) override { return record("StartManualSearch"); }
    std::int32_t stopSearch() override { return record("StopSearch"); }
    std::int32_t deletePjInfo(NativePjInfo* p) override
    {
        deleted.push_back(p);
        return record("DeletePjInfo");
    }
    // Dereferences both pointers, so callers must pass non-null ones.
    std::int32_t startConnectPreSearch(NativePjInfo* p, NativeConnectPreSearchInfo* i) override
    {
        lastPjInfo = *p;
        lastPreSearchInfo = *i;
        return record("StartConnectPreSearch");
    }
    std::int32_t startConnect(NativePjInfo* p, NativeConnectInfo* i) override
    {
        lastPjInfo = *p;
        lastConnectInfo = *i;
        return record("StartConnect");
    }
    std::int32_t startDisconnect() override { return record("StartDisconnect"); }
    void disconnectWLAN() override { record("DisconnectWLAN"); }
    // Takes no argument yet records a fixed "(true)" suffix, which is the name results and test
    // expectations must use.
    std::int32_t setEncryption() override { return record("SetEncryption(true)"); }
    std::int32_t setAudioTransfer() override { return record("SetAudioTransfer(true)"); }
    std::int32_t setUseInteractivePen() override { return record("SetUseInteractivePen(true)"); }
    std::int32_t setScreenSharingOnConnect(bool v) override
    {
        return record(v ? "SetScreenSharingOnConnect(true)" : "SetScreenSharingOnConnect(false)");
    }
    std::int32_t setProjectionStatus(std::int32_t i) override
    {
        // The integer is spelled into the name: setProjectionStatus(3) records and looks up
        // "SetProjectionStatus(3)".
        return record("SetProjectionStatus(" + std::to_string(i) + ")");
    }
    std::int32_t setProjectionBand(std::int32_t i) override
    {
        return record("SetProjectionBand(" + std::to_string(i) + ")");
    }
    std::int32_t getWLANPowerStatus(std::int32_t& status) override
    {
        // Written before recording, so the out-parameter is set even when the preset result is
        // nonzero.
        status = wlanStatus;
        return record("GetWLANPowerStatus");
    }
    // Recorded as "RecovaryFirewallSetting(false)", the key a test must preset in results to
    // change its return.
    std::int32_t recoveryFirewallSetting() override { return record("RecovaryFirewallSetting(false)"); }
};

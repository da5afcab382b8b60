/*
 * Calls of interest go through record, which appends the call text to calls and returns the
 * results entry keyed by the text's first word. The callback setters,
 * setConnectionRestrictionDialogShown and isWifiAvailable are not recorded, but the two remove
 * calls are. setFirewallSetting may await the injected question before answering. take drains the
 * call list between steps of a test.
 */
#pragma once

#include "Model/UseCaseInterface/vexa_utils_use_case_interface.h"

#include <QStringList>

#include <map>

// The engine use case as a record: each call appends a line to calls and answers from
// results (0 unless set). Notices reach the manager only when the test sends them.
class FakeVexaUtilsUseCase : public VexaUtilsUseCaseInterface {
public:
    // Stored without being recorded, so a test can invoke noticeCallback itself to deliver a
    // notice.
    void setCallbackManageConnectionView(NoticeCallback callback) override { noticeCallback = std::move(callback); }
    void setCallbackDisconnectReasonDialog(DisconnectReasonCallback callback) override
    {
        reasonCallback = std::move(callback);
    }
    void removeCallbackManageConnectionView() override
    {
        record("removeCallbackManageConnectionView");
        // Recorded first, then emptied, so the test sees the removal in calls and the stored
        // callback is empty from then on.
        noticeCallback = {};
    }
    void removeCallbackDisconnectReasonDialog() override
    {
        record("removeCallbackDisconnectReasonDialog");
        reasonCallback = {};
    }
    void setConnectionRestrictionDialogShown(bool value) override { restrictionShown = value; }

    QCoro::Task<FirewallSettingResult> setFirewallSetting(FirewallQuestion askUser) override
    {
        record("setFirewallSetting");
        // With firewallAsks set, the user's answer is awaited; a no yields deny whatever firewall
        // holds, and a yes falls through to firewall.
        if (firewallAsks) {
            const bool yes = co_await askUser();
            if (!yes)
                co_return FirewallSettingResult::deny;
        }
        co_return firewall;
    }
    InitializeResult initialize(const QString& locale) override
    {
        record("initialize " + locale);
        return initializeResult;
    }
    bool isWifiAvailable() override { return wifiAvailable; }

    std::int32_t startConnectionCodeSearch(const QString& code) override
    {
        // The answer is results["startConnectionCodeSearch"], for example 5 if set, otherwise 0;
        // the code itself plays no part in the lookup.
        return record("startConnectionCodeSearch " + code);
    }
    std::int32_t startIPAddressConnectionSearch(const QString& ipAddress) override
    {
        return record("startIPAddressConnectionSearch " + ipAddress);
    }
    std::int32_t startHistoryConnectionSearch(const ConnectionHistoryInfo& historyInfo) override
    {
        return record("startHistoryConnectionSearch " + historyInfo.pjName);
    }
    QCoro::Task<std::int32_t> startConnect(PjInfoPtr pjInfo, QString keyword) override
    {
        // pjInfo is dereferenced for its name, so a null pointer must not be passed.
        co_return record("startConnect " + pjInfo->name + " " + keyword);
    }
    QCoro::Task<std::int32_t> connectToSimpleAP(PjInfoPtr pjInfo, std::optional<ConnectPreSearchInfo>, bool) override
    {
        co_return record("connectToSimpleAP " + pjInfo->name);
    }
    void cancelConnect() override { record("cancelConnect"); }
    std::int32_t startDisconnect() override { return record("startDisconnect"); }
    void disconnectWLAN() override { record("disconnectWLAN"); }
    std::int32_t setBandwidthControl(BandwidthControl, bool isNetworkPathWireless) override
    {
        return record(QStringLiteral("setBandwidthControl wireless=%1").arg(isNetworkPathWireless));
    }
    void setScreenSharingStatus(bool isSharing) override
    {
        record(QStringLiteral("setScreenSharingStatus %1").arg(isSharing));
    }
    std::int32_t uninitialize() override { return record("uninitialize"); }
    QCoro::Task<> dispose() override
    {
        record("dispose");
        co_return;
    }

    // The calls since the last take.
    QStringList take() { return std::exchange(calls, {}); }

    // Each entry is the full call text, for example "startConnect P1 key" or "initialize en_US".
    QStringList calls;
    // Answers by the call's first word.
    std::map<QString, std::int32_t> results;
    bool firewallAsks = false;
    // Returned when firewallAsks is false or the user answers yes.
    FirewallSettingResult firewall = FirewallSettingResult::success;
    InitializeResult initializeResult = InitializeResult::success;
    bool wifiAvailable = true;
    bool restrictionShown = false;
    NoticeCallback noticeCallback;
    DisconnectReasonCallback reasonCallback;

private:
    std::int32_t record(const QString& call)
    {
        calls.append(call);
        // section takes the text before the first space, so "startConnect P1 key" looks up
        // "startConnect"; a call with no space, such as "startDisconnect", uses the whole text.
        const auto answer = results.find(call.section(QLatin1Char(' '), 0, 0));
        // find rather than operator[] keeps unknown calls from inserting into results; they answer
        // 0.
        return answer == results.end() ? 0 : answer->second;
    }
};

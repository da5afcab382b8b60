/*
 * Test double for IComOperations. Every operation appends a text of its name and arguments to
 * `calls` and answers from the public fields, so a test can drive the COM object and then compare
 * the exact call sequence. Long operations answer `answer`, and the firewall group answers
 * `firewallResult`. CountingLock stands in for IServerLock and tracks the net lock count.
 */
#pragma once

#include "com_operations.h"
#include "server_lock.h"

#include <string>
#include <vector>

// Records each operation as "Name(arguments)" and answers `answer` (or `firewallResult`).
class FakeComOperations : public IComOperations {
public:
    bool tools = true;
    // Also decides Launch: nonzero gives S_OK, zero gives S_FALSE.
    long answer = 1;
    HRESULT firewallResult = S_OK;
    std::vector<std::string> calls;

    // Setting `tools` to false lets a test take the path where the tool holder is missing.
    bool HasTools() override { return tools; }
    long SetIP(unsigned long ip, unsigned long subnet, long dhcp) override
    {
        return record("SetIP(" + std::to_string(ip) + "," + std::to_string(subnet) + "," + std::to_string(dhcp) + ")");
    }
    long RefreshTcpip() override { return record("RefreshTcpip()"); }
    long GetPnPIDFromGUID(const std::string& guid) override { return record("GetPnPIDFromGUID(" + guid + ")"); }
    long SCStartService(const std::string& name, long e) override
    {
        return record("SCStartService(" + name + "," + std::to_string(e) + ")");
    }
    long SCStopService(const std::string& name, long e) override
    {
        return record("SCStopService(" + name + "," + std::to_string(e) + ")");
    }
    long SCIsServiceActiveWIN32(const std::string& name) override
    {
        return record("SCIsServiceActiveWIN32(" + name + ")");
    }
    long SCIsServiceActiveDRIVER(const std::string& name) override
    {
        return record("SCIsServiceActiveDRIVER(" + name + ")");
    }
    long DeviceEnableDisable(const std::string& id) override { return record("DeviceEnableDisable(" + id + ")"); }
    long DeviceEnable(const std::string& id) override { return record("DeviceEnable(" + id + ")"); }
    long DeviceDisable(const std::string& id) override { return record("DeviceDisable(" + id + ")"); }
    long InitializeNIC(const std::string& key) override { return record("InitializeNIC(" + key + ")"); }
    long UnInitializeNIC(const std::string& key) override { return record("UnInitializeNIC(" + key + ")"); }
    HRESULT FWOn(long on, long* out) override { return firewall("FWOn(" + std::to_string(on) + ")", out); }
    HRESULT FWApp(const std::wstring& path, const std::wstring& name, long add, long* out) override
    {
        return firewall("FWApp(" + narrow(path) + "," + narrow(name) + "," + std::to_string(add) + ")", out);
    }
    HRESULT FWAppEnable(const std::wstring& path, long enable, long* out) override
    {
        return firewall("FWAppEnable(" + narrow(path) + "," + std::to_string(enable) + ")", out);
    }
    HRESULT FWExceptionsNotAllow(long notAllow, long* out) override
    {
        return firewall("FWExceptionsNotAllow(" + std::to_string(notAllow) + ")", out);
    }
    long AddIPAddressSV(long address, long mask, long index, unsigned long* context, unsigned long* instance) override
    {
        *context = 11;
        *instance = 22;
        return record("AddIPAddressSV(" + std::to_string(address) + "," + std::to_string(mask) + "," +
                      std::to_string(index) + ")");
    }
    long DeleteIPAddressSV(unsigned long context) override
    {
        return record("DeleteIPAddressSV(" + std::to_string(context) + ")");
    }
    HRESULT LaunchNetworkProjectionInteractive(const std::string* path, const std::string* parameters) override
    {
        // Null pointers are recorded as the text "null", so the null case stays distinct from an
        // empty string.
        record("Launch(" + (path ? *path : std::string("null")) + "," +
               (parameters ? *parameters : std::string("null")) + ")");
        return answer != 0 ? S_OK : S_FALSE;
    }
    long EnumZelvoTouchDevice(bool reset) override
    {
        return record(std::string("EnumZelvoTouchDevice(") + (reset ? "1" : "0") + ")");
    }
    void EnableIndirectDisplayAdapter(bool enable, long* found, long* changed) override
    {
        // Always reports adapter found (0) and no change (-1), following the 0/-1 convention of
        // the display operation.
        record(std::string("EnableIndirectDisplayAdapter(") + (enable ? "1" : "0") + ")");
        *found = 0;
        *changed = -1;
    }

private:
    long record(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
    HRESULT firewall(const std::string& call, long* out)
    {
        calls.push_back(call);
        // `out` is written only on exact S_OK; on any other result it keeps whatever the caller
        // put there.
        if (firewallResult == S_OK)
            *out = 1;
        return firewallResult;
    }
    // Converts each wide unit to char one at a time, so only characters that fit in char come
    // through unchanged.
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
};

class CountingLock : public IServerLock {
public:
    LONG count = 0;
    // Both return the count after the change, so a balanced lock and unlock pair brings it back to
    // zero.
    LONG Lock() override { return ++count; }
    LONG Unlock() override { return --count; }
};

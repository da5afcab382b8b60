#pragma once

#include "devices/device_installer.h"

#include <setupapi.h>

#include <map>
#include <string>
#include <vector>

// Device sets made of scripted devices; every state change is recorded as text.
struct FakeDevice {
    std::string name;
    std::map<DWORD, std::vector<char>> properties;
    std::optional<ULONG> problem = 0;
    bool unreadable = false;
    bool refuseParameters = false;
};

inline std::vector<char> TextProperty(const std::string& text)
{
    std::vector<char> data(text.begin(), text.end());
    data.push_back('\0');
    return data;
}

inline std::vector<char> MultiSzProperty(const std::vector<std::string>& texts)
{
    std::vector<char> data;
    for (const auto& text : texts) {
        data.insert(data.end(), text.begin(), text.end());
        data.push_back('\0');
    }
    data.push_back('\0');
    return data;
}

class FakeDeviceInstaller : public DeviceInstaller {
public:
    std::vector<FakeDevice> devices;
    std::vector<std::string> actions;
    bool failSet = false;
    // What the last set was asked for.
    std::string lastClassName;
    GUID lastInterface = {};
    bool lastPresentOnly = false;

    std::unique_ptr<DeviceSet> PresentDevicesOfClass(const char* className) override
    {
        lastClassName = className;
        return MakeSet();
    }
    std::unique_ptr<DeviceSet> DevicesWithInterface(const GUID& interfaceClass, bool presentOnly) override
    {
        lastInterface = interfaceClass;
        lastPresentOnly = presentOnly;
        return MakeSet();
    }

private:
    class Set : public DeviceSet {
    public:
        explicit Set(FakeDeviceInstaller& owner) : m_owner(owner) {}
        Select SelectIndex(DWORD index) override
        {
            if (index >= m_owner.devices.size()) {
                return Select::End;
            }
            m_current = &m_owner.devices[index];
            return m_current->unreadable ? Select::Unreadable : Select::Ok;
        }
        std::optional<std::vector<char>> RegistryProperty(DWORD property, DWORD maxBytes) override
        {
            const auto it = m_current->properties.find(property);
            if (it == m_current->properties.end() || (maxBytes != 0 && it->second.size() > maxBytes)) {
                return std::nullopt;
            }
            return it->second;
        }
        std::optional<ULONG> ProblemCode() override { return m_current->problem; }
        bool ChangeState(DWORD stateChange, DWORD scope, DWORD profile) override
        {
            if (m_current->refuseParameters) {
                return false;
            }
            m_owner.actions.push_back(m_current->name + (stateChange == DICS_ENABLE ? " enable" : " disable") +
                                      (scope == DICS_FLAG_GLOBAL ? " global" : " config") + std::to_string(profile));
            return true;
        }
        void RestartDevNode() override { m_owner.actions.push_back(m_current->name + " restart"); }

    private:
        FakeDeviceInstaller& m_owner;
        FakeDevice* m_current = nullptr;
    };

    std::unique_ptr<DeviceSet> MakeSet()
    {
        if (failSet) {
            return nullptr;
        }
        return std::make_unique<Set>(*this);
    }
};

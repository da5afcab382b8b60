/*
 * Keeps a device set in memory for the installer tests and records what the code under test did to
 * it. A list built by makeList holds indices into the setup's shared devices vector, so reads and
 * removals through any list change those devices in place. Every list request, id read and removal
 * is written to public fields on the setup (listKind, listClass, idReads, removedIds, createdIds,
 * updates), and the tests check these after the call returns. A list keeps a reference to its
 * setup, so the setup must outlive every list it hands out.
 */
#include "fake_device_setup.h"

#include <algorithm>

// The tag goes into both the first field and the last byte, so each tag gives a different GUID;
// the tests compare classes only by equality.
GUID TestGuid(unsigned char tag)
{
    return GUID{0x5a7e0000u + tag, 0x1234, 0x5678, {0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, tag}};
}

namespace {

class FakeDeviceList final : public DeviceList {
public:
    FakeDeviceList(FakeDeviceSetup& set, std::optional<GUID> classGuid, std::vector<std::size_t> members)
        : _set(set), _class(classGuid), _members(std::move(members))
    {
    }

    // The index counts positions in this list's members, not in the shared devices vector. For
    // example, members {0, 3} answer true for indices 0 and 1 only.
    bool hasDevice(unsigned index) override { return index < _members.size(); }

    IdsRead readIds(unsigned index, IdProperty property) override
    {
        // Counted before any check, so failed and empty reads add to idReads too.
        ++_set.idReads;
        const FakeDevice& device = at(index);
        // Only hardware ids can fail to read; a compatible-id read never returns Failed.
        if (property == IdProperty::HardwareIds && device.hardwareIdsUnreadable)
            return {IdsRead::Status::Failed, {}};
        const auto& ids = property == IdProperty::HardwareIds ? device.hardwareIds : device.compatibleIds;
        // An absent property answers NoValue, while an empty vector still answers Ok with no ids.
        if (!ids)
            return {IdsRead::Status::NoValue, {}};
        return {IdsRead::Status::Ok, *ids};
    }

    std::optional<std::wstring> instanceId(unsigned index) override
    {
        ++_set.idReads;
        const FakeDevice& device = at(index);
        if (device.instanceIdUnreadable)
            return std::nullopt;
        return device.instanceId;
    }

    // Looks up any device in the set by instance id, present or not, which lets an empty list
    // reach devices that a present list leaves out. The first device with that id that isn't
    // removed decides the result: a class mismatch fails at once, and the device is added only if
    // it isn't already a member.
    bool open(const std::wstring& instanceId) override
    {
        // Instance ids compare without regard to case, as in the system.
        for (std::size_t i = 0; i < _set.devices.size(); ++i) {
            const FakeDevice& device = _set.devices[i];
            if (device.removed || _wcsicmp(device.instanceId.c_str(), instanceId.c_str()) != 0)
                continue;
            if (_class && !IsEqualGUID(*_class, device.classGuid))
                return false;
            if (std::find(_members.begin(), _members.end(), i) == _members.end())
                _members.push_back(i);
            return true;
        }
        return false;
    }

    RemoveResult remove(unsigned index) override
    {
        FakeDevice& device = at(index);
        // An unreadable instance id answers Skipped before the device's removal answer is looked
        // at.
        if (device.instanceIdUnreadable)
            return RemoveResult::Skipped;
        // Only the two removal answers mark the device and record it; any other answer leaves it
        // in place. The device also stays in _members, so later indices don't shift.
        if (device.removal == RemoveResult::Removed || device.removal == RemoveResult::RemovedRestart) {
            device.removed = true;
            device.present = false;
            _set.removedIds.push_back(device.instanceId);
        }
        return device.removal;
    }

private:
    // _members.at throws for an index past the end; callers are expected to stop at the first
    // index for which hasDevice is false.
    FakeDevice& at(unsigned index) { return _set.devices[_members.at(index)]; }

    FakeDeviceSetup& _set;
    std::optional<GUID> _class;
    std::vector<std::size_t> _members;
};

} // namespace

std::unique_ptr<DeviceList> FakeDeviceSetup::makeList(const GUID* classGuid, bool withPresent)
{
    // The kind and class are recorded before the failure check, so a failed request still shows up
    // in listKind and listClass.
    listKind = withPresent ? ListKind::Present : ListKind::Empty;
    listClass = classGuid ? std::optional<GUID>(*classGuid) : std::nullopt;
    if (listFails)
        return nullptr;
    std::vector<std::size_t> members;
    // An empty list starts with no members and grows only through open. A present list takes every
    // device that is present, not removed, and in the class if one is given.
    for (std::size_t i = 0; withPresent && i < devices.size(); ++i) {
        const FakeDevice& device = devices[i];
        if (device.present && !device.removed && (!classGuid || IsEqualGUID(*classGuid, device.classGuid)))
            members.push_back(i);
    }
    return std::make_unique<FakeDeviceList>(*this, listClass, std::move(members));
}

std::unique_ptr<DeviceList> FakeDeviceSetup::presentDevices(const GUID* classGuid)
{
    return makeList(classGuid, true);
}

std::unique_ptr<DeviceList> FakeDeviceSetup::emptyList(const GUID* classGuid)
{
    return makeList(classGuid, false);
}

ClassLookup FakeDeviceSetup::classByName(const std::wstring& className)
{
    if (classLookupFails)
        return {ClassLookup::Status::Failed, {}};
    const auto found = classes.find(className);
    if (found == classes.end())
        return {ClassLookup::Status::NoClass, {}};
    return {ClassLookup::Status::Found, found->second};
}

std::optional<InfClass> FakeDeviceSetup::infClass(const std::wstring&)
{
    return infClassAnswer;
}

// The instance id is ROOT, then the class name in upper case, then the number of earlier creations
// as four digits. For example, the first creation for class ZtClass gives ROOT\ZTCLASS\0000. The
// new device is present, has the given id as its only hardware id, and has no compatible ids.
bool FakeDeviceSetup::createRootDevice(const InfClass& infClass, const std::wstring& hardwareId)
{
    if (createFails)
        return false;
    std::wstring name = infClass.name;
    std::transform(name.begin(), name.end(), name.begin(), ::towupper);
    wchar_t number[8];
    // The 8-character buffer holds up to seven digits plus the terminating null.
    swprintf(number, 8, L"%04u", static_cast<unsigned>(createdIds.size()));
    FakeDevice device;
    device.instanceId = L"ROOT\\" + name + L"\\" + number;
    device.classGuid = infClass.guid;
    device.hardwareIds = std::vector<std::wstring>{hardwareId};
    devices.push_back(device);
    createdIds.push_back(device.instanceId);
    return true;
}

UpdateResult FakeDeviceSetup::updateDriver(const std::wstring& hardwareId, const std::wstring& infPath)
{
    // Every call is recorded, even when the configured answer is Failed, so tests can tell an
    // attempted update from one that never happened.
    updates.push_back({hardwareId, infPath});
    return updateAnswer;
}

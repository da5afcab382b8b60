/*
 * Carries out -uninstall: after the command come an optional class, an optional "*" and id
 * patterns. The run takes either the present devices or an empty list filled by opening exact
 * instance ids. It then removes each listed device that a pattern matches, or every listed device
 * when no matching is needed.
 */
#include "remove_matching_devices.h"

#include "exit_code.h"
#include "id_pattern.h"

#include <optional>

namespace {

std::vector<std::wstring> IdsOf(DeviceList& devices, unsigned index, IdProperty property)
{
    IdsRead read = devices.readIds(index, property);
    // NoValue and Failed both give no ids, so such a device matches no hardware or compatible
    // pattern.
    if (read.status != IdsRead::Status::Ok)
        return {};
    return std::move(read.ids);
}

bool MatchesAny(const std::vector<std::wstring>& ids, const IdPattern& pattern)
{
    for (const std::wstring& id : ids) {
        if (MatchIdPattern(id, pattern))
            return true;
    }
    return false;
}

bool DeviceMatches(DeviceList& devices, unsigned index, const std::vector<IdPattern>& patterns)
{
    // Each property is read at most once per device, and only when a pattern first needs it; an
    // unreadable instance id is compared as an empty string.
    std::optional<std::wstring> instanceId;
    std::optional<std::vector<std::wstring>> hardwareIds;
    std::optional<std::vector<std::wstring>> compatibleIds;
    for (const IdPattern& pattern : patterns) {
        if (pattern.instanceId) {
            if (!instanceId)
                instanceId = devices.instanceId(index).value_or(std::wstring());
            if (MatchIdPattern(*instanceId, pattern))
                return true;
            continue;
        }
        if (!hardwareIds)
            hardwareIds = IdsOf(devices, index, IdProperty::HardwareIds);
        if (MatchesAny(*hardwareIds, pattern))
            return true;
        if (!compatibleIds)
            compatibleIds = IdsOf(devices, index, IdProperty::CompatibleIds);
        if (MatchesAny(*compatibleIds, pattern))
            return true;
    }
    return false;
}

} // namespace

int RemoveMatchingDevices(const std::vector<std::wstring>& args, DeviceSetup& setup, bool& restartNeeded)
{
    std::size_t next = 2;
    std::optional<GUID> classGuid;
    // A lone "=" is not a class prefix; it is parsed as an id pattern.
    if (next < args.size() && args[next].size() > 1 && args[next].front() == L'=') {
        const ClassLookup lookup = setup.classByName(args[next].substr(1));
        if (lookup.status == ClassLookup::Status::Failed)
            return kExitFailure;
        // An unknown class name means no device can match, so nothing is removed and the run
        // reports done.
        if (lookup.status == ClassLookup::Status::NoClass)
            return kExitDone;
        classGuid = lookup.guid;
        ++next;
    }

    bool everyDevice = next >= args.size();
    if (!everyDevice && args[next] == L"*") {
        everyDevice = true;
        ++next;
    }

    std::vector<IdPattern> patterns;
    bool enumerate = false;
    for (; next < args.size(); ++next) {
        patterns.push_back(ParseIdPattern(args[next]));
        enumerate = enumerate || NeedsEnumeration(patterns.back());
    }

    // Exact instance ids alone need no enumeration: those devices are opened directly,
    // present or not.
    const GUID* guid = classGuid ? &*classGuid : nullptr;
    const auto devices = (!enumerate && !everyDevice) ? setup.emptyList(guid) : setup.presentDevices(guid);
    if (!devices)
        return kExitFailure;
    // Opening adds an @ pattern's device even when it is not present; when open answers false, the
    // list simply lacks that device.
    for (const IdPattern& pattern : patterns) {
        if (pattern.instanceId)
            devices->open(pattern.pattern);
    }

    // Without a wildcard or a non-instance pattern, the list holds only opened devices, so each of
    // them is removed without matching.
    const bool matching = !everyDevice && enumerate;
    for (unsigned index = 0; devices->hasDevice(index); ++index) {
        if (matching && !DeviceMatches(*devices, index, patterns))
            continue;
        // Skipped and Failed removals leave the answer at kExitDone.
        if (devices->remove(index) == RemoveResult::RemovedRestart)
            restartNeeded = true;
    }
    return kExitDone;
}

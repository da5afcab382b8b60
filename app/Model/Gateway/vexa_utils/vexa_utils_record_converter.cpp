/*
 * Converts between the engine's fixed-size native records and the application's PjInfo and
 * connection records. Enums travel as positions, and flags become 1 or 0, with only 1 read as
 * true. Incoming projectors throw on an out-of-range enum. Outgoing records start zero-filled, so
 * fields that are not written stay 0.
 */
#include "Model/Gateway/vexa_utils/vexa_utils_record_converter.h"

#include "Utility/wchar_utils.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Turns a position into E, or throws std::out_of_range naming the field and value. For example,
// pjStatus 8 gives "pjStatus out of range: 8".
template <class E>
E enumAt(std::int32_t index, const char* field)
{
    auto value = engineEnumFromIndex<E>(index);
    if (!value)
        throw std::out_of_range(std::string(field) + " out of range: " + std::to_string(index));
    return *value;
}

// Only exactly 1 is true, so 2 or -1 both read as false.
bool isSet(VexaBOOL value)
{
    return value == 1;
}

VexaBOOL toBool(bool value)
{
    return value ? 1 : 0;
}

// Zeroes the whole struct, including padding and any field that is not assigned later. This
// terminates the wide strings and sets unwritten numbers to 0.
template <class Record>
std::unique_ptr<Record> zeroFilled()
{
    auto record = std::make_unique<Record>();
    std::memset(record.get(), 0, sizeof(Record));
    return record;
}

} // namespace

PjInfoPtr pjInfoFromNative(const NativePjInfo& native)
{
    auto pjInfo = std::make_shared<PjInfo>();
    pjInfo->id = native.id;
    pjInfo->ssid = convertArrayWChartoString(native.ssid);
    pjInfo->name = convertArrayWChartoString(native.name);
    pjInfo->ipAddress = convertArrayWChartoString(native.ipAddress);
    // An empty address becomes kAccessPointIpAddress, which is what is later sent back on connect.
    if (pjInfo->ipAddress.isEmpty())
        pjInfo->ipAddress = kAccessPointIpAddress;
    pjInfo->uniqInfo = convertArrayUnsignedCharToStrUniqueInfo(native.uniqInfo);
    // Any of these three lookups can throw; the caller catches the exception, and no PjInfo is
    // returned.
    pjInfo->pjStatus = enumAt<PjStatus>(native.pjStatus, "pjStatus");
    pjInfo->securityType = enumAt<SecurityType>(native.securityType, "securityType");
    pjInfo->randomData = convertArrayUnsignedCharToStr(native.randomData);
    pjInfo->otherAppInfo = enumAt<OtherAppInfo>(native.otherAppInfo, "otherAppInfo");
    pjInfo->nDorvVersion = native.nDorvVersion;
    pjInfo->needKeyword = isSet(native.needKeyword);
    pjInfo->isFindManualMode = isSet(native.isFindManualMode);
    pjInfo->isFindEasyMode = isSet(native.isFindEasyMode);
    pjInfo->bNetworkPathWireless = isSet(native.bNetworkPathWireless);
    return pjInfo;
}

std::unique_ptr<NativePjInfo> nativePjInfoFrom(const PjInfo& pjInfo)
{
    // otherAppInfo and nDorvVersion are not copied, so they go to the engine as 0.
    auto native = zeroFilled<NativePjInfo>();
    native->id = pjInfo.id;
    toArrayWChar(pjInfo.ssid, native->ssid);
    toArrayWChar(pjInfo.name, native->name);
    toArrayWChar(pjInfo.ipAddress, native->ipAddress);
    convertStrUniqueInfoToArrayUnsignedChar(pjInfo.uniqInfo, native->uniqInfo);
    native->pjStatus = engineEnumIndex(pjInfo.pjStatus);
    native->securityType = engineEnumIndex(pjInfo.securityType);
    convertStrToArrayUnsignedChar(pjInfo.randomData, native->randomData);
    native->needKeyword = toBool(pjInfo.needKeyword);
    native->isFindManualMode = toBool(pjInfo.isFindManualMode);
    native->isFindEasyMode = toBool(pjInfo.isFindEasyMode);
    native->bNetworkPathWireless = toBool(pjInfo.bNetworkPathWireless);
    return native;
}

std::unique_ptr<NativeConnectInfo> nativeConnectInfoFrom(const ConnectInfo& info)
{
    auto native = zeroFilled<NativeConnectInfo>();
    native->connectMode = engineEnumIndex(info.connectMode);
    // The user name always comes from kConnectUserName; ConnectInfo carries no user name.
    toArrayWChar(kConnectUserName, native->userName);
    toArrayWChar(info.keyword, native->keyword);
    return native;
}

std::unique_ptr<NativeConnectPreSearchInfo> nativeConnectPreSearchInfoFrom(const ConnectPreSearchInfo& info)
{
    auto native = zeroFilled<NativeConnectPreSearchInfo>();
    // Easy mode is forced; info.connectMode is never read.
    native->connectMode = engineEnumIndex(ConnectMode::easy);
    toArrayWChar(info.passPhrase, native->wszPassPhrase);
    native->bSavePassPhrase = toBool(info.isSavePassPhrase);
    return native;
}

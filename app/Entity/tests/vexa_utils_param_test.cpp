/*
 * Checks the mappings between engine integers and the app's enumerations, the initialize-result
 * ids, the error-code numbers and the projector log text. Each positional enum must map index i to
 * the i-th listed name and back, and must reject one past the end and -1. Initialize results use
 * signed ids that skip -4, and an unknown id throws std::invalid_argument with a fixed message.
 */
#include "Entity/errror_param.h"
#include "Entity/pj_param.h"
#include "Entity/vexa_utils_param.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// For each position i, converts i to E, checks the value's log name against names[i], and converts
// it back to i. ASSERT stops at the first position that fails to map, because dereferencing an
// empty optional would be invalid.
template <class E>
void expectPositions(const std::vector<QString>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto value = engineEnumFromIndex<E>(static_cast<std::int32_t>(i));
        ASSERT_TRUE(value.has_value()) << names[i].toStdString();
        EXPECT_EQ(toString(*value), names[i]);
        EXPECT_EQ(engineEnumIndex(*value), static_cast<std::int32_t>(i));
    }
    // The list size is the first index past the end; together with -1 this tests both sides of the
    // range.
    EXPECT_FALSE(engineEnumFromIndex<E>(static_cast<std::int32_t>(names.size())).has_value());
    EXPECT_FALSE(engineEnumFromIndex<E>(-1).has_value());
}

TEST(VexaUtilsParamTest, EngineEnumerationsMapByPositionAndRejectOthers)
{
    // Each list gives the expected engine index order, so reordering an enum breaks its line here.
    expectPositions<SearchResult>(
        {"SearchResult.success", "SearchResult.errorChangeSSID", "SearchResult.errorNicNotFound"});
    expectPositions<ConnectFailedReason>(
        {"ConnectFailedReason.versionError", "ConnectFailedReason.illegalKeyword",
         "ConnectFailedReason.wifiChangeFailed", "ConnectFailedReason.wifiChangeCanceled",
         "ConnectFailedReason.searchFailed", "ConnectFailedReason.searchFailedWhenWirelessManualMode",
         "ConnectFailedReason.linkupErrorAfterWiFiChanged", "ConnectFailedReason.other"});
    expectPositions<DisconnectReason>({"DisconnectReason.none", "DisconnectReason.networkError",
                                       "DisconnectReason.pjPowerOff", "DisconnectReason.internalError",
                                       "DisconnectReason.other"});
    expectPositions<PjStatus>({"PjStatus.standby", "PjStatus.using", "PjStatus.mirroring", "PjStatus.appUsing",
                               "PjStatus.notSupport", "PjStatus.search", "PjStatus.needPreConnectSearch",
                               "PjStatus.nothing"});
    expectPositions<SecurityType>(
        {"SecurityType.none", "SecurityType.noNeedPassphraseAsDefault", "SecurityType.needPassphrase"});
    expectPositions<OtherAppInfo>(
        {"OtherAppInfo.none", "OtherAppInfo.dorv", "OtherAppInfo.dorvMax", "OtherAppInfo.qomb"});
    expectPositions<ConnectMode>({"ConnectMode.manual", "ConnectMode.easy"});
    expectPositions<ProjectionStatus>({"ProjectionStatus.play", "ProjectionStatus.stop"});
}

TEST(VexaUtilsParamTest, InitializeResultIdsRoundTripAndUnknownIdsFail)
{
    // Ids run from 3 down to -6 with -4 missing, and the enum follows this list's order. The id is
    // therefore not the position: engineInitalizeError is at position 4 but has id -1.
    const std::vector<std::pair<std::int32_t, InitializeResult>> table{
        {3, InitializeResult::successAudioDriverLoadFailedandNothingEasyNic},
        {2, InitializeResult::successAudioDriverLoadError},
        {1, InitializeResult::successNothingEasyNic},
        {0, InitializeResult::success},
        {-1, InitializeResult::engineInitalizeError},
        {-2, InitializeResult::driverandServiceError},
        {-3, InitializeResult::otherMutexError},
        {-5, InitializeResult::myMutexError},
        {-6, InitializeResult::internalError},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(initializeResultFromId(table[i].first), table[i].second);
        EXPECT_EQ(initializeResultId(table[i].second), table[i].first);
        // Checks that the list above is also the declaration order.
        EXPECT_EQ(static_cast<std::size_t>(table[i].second), i) << "position in the list";
    }
    EXPECT_EQ(toString(InitializeResult::engineInitalizeError),
              QStringLiteral("InitializeResult.engineInitalizeError"));

    // -4 is the gap in the ids, and 4 and -7 lie just outside the ends. Each must throw; reaching
    // ADD_FAILURE means it did not.
    for (std::int32_t id : {-4, 4, -7}) {
        try {
            initializeResultFromId(id);
            ADD_FAILURE() << id;
        } catch (const std::invalid_argument& e) {
            // The message is "Invalid id: " followed by the decimal id, e.g. "Invalid id: -4".
            EXPECT_EQ(std::string(e.what()), "Invalid id: " + std::to_string(id));
        }
    }
}

TEST(VexaUtilsParamTest, ErrorCodesKeepTheirNumbersAroundTheGap)
{
    // Numbers on both sides of the unassigned 5 are checked, so a renumbering around the gap is
    // caught.
    EXPECT_EQ(errorCodeNumber(ErrorCode::libraryNotFound), 1);
    EXPECT_EQ(errorCodeNumber(ErrorCode::connectionCodeSearchError), 4);
    EXPECT_EQ(errorCodeNumber(ErrorCode::ipAddressConnectError), 6);
    EXPECT_EQ(errorCodeNumber(ErrorCode::callbackManageConnectionViewError), 7);
    EXPECT_EQ(errorCodeNumber(ErrorCode::connectedError), 12);
    EXPECT_EQ(toString(ErrorCode::ipAddressConnectError), QStringLiteral("ErrorCode.ipAddressConnectError"));
}

TEST(VexaUtilsParamTest, PjInfoTextFormListsEveryFieldInOrder)
{
    PjInfo p;
    p.id = 3;
    // A name holding %1 shows that the joined text keeps it unchanged. All other fields keep their
    // defaults, and the empty strings print nothing after the colon.
    p.name = QStringLiteral("Room %1");
    p.pjStatus = PjStatus::appUsing;
    EXPECT_EQ(
        p.toString(),
        QStringLiteral("PjInfo{id: 3, ssid: , name: Room %1, ipAddress: , uniqInfo: , pjStatus: PjStatus.appUsing, "
                       "securityType: SecurityType.none, needKeyword: false, isFindManualMode: false, "
                       "isFindEasyMode: false, bNetworkPathWireless: false, randomData: , "
                       "otherAppInfo: OtherAppInfo.none, nDorvVersion: 0}"));
}

} // namespace

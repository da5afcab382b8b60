/*
 * Tests for CZV_NetSet, which selects a network adapter by GUID and then edits that adapter's
 * TCP/IP settings through FakeRegistry and FakeBindings. GetPnPIDFromGUID reads PnpInstanceID
 * under the adapter's Connection key, and every later call refuses to act until that selection has
 * succeeded. SetIP writes the address, mask and DHCP switch under the adapter's Tcpip interface
 * key. RefreshTcpip switches off the binding path whose token ends in the adapter's PnP ID and
 * then switches it on again. InitializeNIC saves the static settings to a backup key below
 * SOFTWARE and turns DHCP on, and UnInitializeNIC restores them.
 */
#include "network/zv_net_set.h"

#include "fake_registry.h"
#include "recording_log.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kGuid = "{A1B2C3D4-0000-1111-2222-333344445555}";
constexpr const char* kPnpId = "PCI\\VEN_8086&DEV_15B8\\3&11583659&0&FE";
// Registry path where the selection looks up PnpInstanceID for kGuid.
const std::string kConnection = std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\"
                                            "{4d36e972-e325-11ce-bfc1-08002be10318}\\") +
                                kGuid + "\\Connection";
const std::string kInterface =
    std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") + kGuid;
constexpr const char* kBackup = "SOFTWARE\\Zelvo\\Backup";

// Binding paths with tokens and enabled states; records what was done to them.
class FakeBindings : public TcpipBindings {
public:
    // A binding path that records each Enable and Apply into the owning FakeBindings' actions, so
    // tests can check the order of calls.
    struct Path : TcpipBindingPath {
        std::wstring token;
        bool enabled = true;
        // Set by AddPath; a Path made any other way has no list to record into.
        std::vector<std::string>* actions = nullptr;
        HRESULT IsEnabled() override { return enabled ? S_OK : S_FALSE; }
        void Enable(bool on) override
        {
            enabled = on;
            actions->push_back(std::string(on ? "enable " : "disable ") + std::string(token.begin(), token.end()));
        }
        void Apply() override { actions->push_back("apply"); }
    };

    // Paths are held as unique_ptr, so a Path's address does not change when more paths are added
    // later.
    void AddPath(const std::wstring& token, bool enabled)
    {
        auto path = std::make_unique<Path>();
        path->token = token;
        path->enabled = enabled;
        path->actions = &actions;
        paths.push_back(std::move(path));
    }
    // Counts the walks so a test can prove none happened, and stops at the first path for which
    // the visitor returns false.
    void ForEachPath(const Visitor& visit) override
    {
        ++walks;
        for (auto& path : paths) {
            if (!visit(path->token, *path)) {
                return;
            }
        }
    }

    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::string> actions;
    int walks = 0;
};

class NetSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        registry.SetString(kConnection, "PnpInstanceID", kPnpId);
        registry.AddKey(kInterface);
        registry.AddKey(kBackup);
    }
    // Selects kGuid, which SetUp linked to kPnpId; every operation test calls this first.
    void Select() { ASSERT_EQ(netSet.GetPnPIDFromGUID(kGuid), 1); }

    FakeRegistry registry;
    FakeBindings bindings;
    CZV_NetSet netSet{registry, bindings};
    RecordingLog searchLog{LogChannel::PRJ_SEARCH_LOG};
    RecordingLog serviceLog{LogChannel::DORV_SERVICE_LOG};
};

// Turns the raw value bytes into a string with the NULs kept, or <missing> so that a comparison
// with an absent value fails with a readable message.
std::string MultiSzText(const std::optional<RegistryKey::Value>& value)
{
    return value ? std::string(value->data.begin(), value->data.end()) : "<missing>";
}

TEST_F(NetSetTest, SelectionFollowsTheConnectionKey)
{
    Select();
    EXPECT_EQ(netSet.PnpInstanceId(), kPnpId);
    EXPECT_EQ(netSet.AdapterGuid(), kGuid);

    // A GUID with no Connection key fails, and the failure also clears the earlier selection, so
    // SetIP and RefreshTcpip answer 0 and the bindings are never walked.
    EXPECT_EQ(netSet.GetPnPIDFromGUID("{00000000-0000-0000-0000-000000000000}"), 0);
    EXPECT_EQ(netSet.PnpInstanceId(), "") << "a failed selection drops the earlier one";
    EXPECT_EQ(netSet.SetIP("10.0.0.1", "255.0.0.0", 0), 0);
    EXPECT_EQ(netSet.RefreshTcpip(), 0);
    EXPECT_EQ(bindings.walks, 0);
}

TEST_F(NetSetTest, GuidThatWouldReachIntoOtherKeysIsRefused)
{
    // A GUID containing a backslash could name a deeper Connection key, so it is refused before
    // any key is opened, even though that key exists here.
    const std::string nested = std::string(kGuid) + "\\Connection";
    registry.SetString(std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\"
                                   "{4d36e972-e325-11ce-bfc1-08002be10318}\\") +
                           nested + "\\Connection",
                       "PnpInstanceID", kPnpId);
    registry.opened.clear();
    EXPECT_EQ(netSet.GetPnPIDFromGUID(nested), 0);
    EXPECT_EQ(netSet.GetPnPIDFromGUID(""), 0);
    EXPECT_TRUE(registry.opened.empty());
    EXPECT_EQ(netSet.AdapterGuid(), "");
}

TEST_F(NetSetTest, SetIpWritesAddressMaskAndDhcp)
{
    EXPECT_EQ(netSet.SetIP("192.168.1.20", "255.255.255.0", 0), 0) << "no adapter selected";
    EXPECT_FALSE(registry.Find(kInterface, "IPAddress"));

    Select();
    EXPECT_EQ(netSet.SetIP("192.168.1.20", "255.255.255.0", 0), 1);
    // A REG_MULTI_SZ value ends in two NULs: the 12 characters of the address plus 2 NULs give 14
    // bytes, and the mask's 13 characters give 15.
    EXPECT_EQ(MultiSzText(registry.Find(kInterface, "IPAddress")), std::string("192.168.1.20\0\0", 14));
    EXPECT_EQ(registry.Find(kInterface, "IPAddress")->type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(MultiSzText(registry.Find(kInterface, "SubnetMask")), std::string("255.255.255.0\0\0", 15));
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 0u);
}

TEST_F(NetSetTest, SetIpStopsAtAFailedWriteButKeepsWhatWasWritten)
{
    Select();
    // The writes go in the order address, mask, DHCP switch. A failed mask write answers 0 and
    // skips the DHCP switch, but the address already written stays.
    registry.failingWrites = {"SubnetMask"};
    EXPECT_EQ(netSet.SetIP("10.1.2.3", "255.0.0.0", 1), 0);
    EXPECT_TRUE(registry.Find(kInterface, "IPAddress"));
    EXPECT_FALSE(registry.Dword(kInterface, "EnableDHCP"));

    registry.failingWrites = {"EnableDHCP"};
    EXPECT_EQ(netSet.SetIP("10.1.2.3", "255.0.0.0", 1), 1) << "the DHCP write does not change the answer";
}

TEST(DottedDecimal, FirstOctetIsTheLowestByte)
{
    // 0x0101A8C0 read from its lowest byte up is C0, A8, 01, 01, which gives 192.168.1.1.
    EXPECT_EQ(DottedDecimal(0x0101A8C0ul), "192.168.1.1");
    EXPECT_EQ(DottedDecimal(0x00FFFFFFul), "255.255.255.0");
    EXPECT_EQ(DottedDecimal(0xFFFFFFFFul), "255.255.255.255");
}

TEST_F(NetSetTest, RefreshCyclesOnlyTheAdaptersPath)
{
    Select();
    bindings.AddPath(L"ms_tcpip->{OTHER}", true);
    // The token holds the PnP ID in lower case while the selection holds it in upper case, so this
    // match does not depend on case.
    bindings.AddPath(L"ms_tcpip->pci\\ven_8086&dev_15b8\\3&11583659&0&fe", true);
    bindings.AddPath(L"ms_tcpip->later", true);
    EXPECT_EQ(netSet.RefreshTcpip(), 1);
    EXPECT_EQ(bindings.actions,
              (std::vector<std::string>{"disable ms_tcpip->pci\\ven_8086&dev_15b8\\3&11583659&0&fe", "apply",
                                        "enable ms_tcpip->pci\\ven_8086&dev_15b8\\3&11583659&0&fe", "apply"}));

    bindings.actions.clear();
    // A path that is already disabled gets only enable and apply, which gives 2 actions instead of
    // 4.
    bindings.paths[1]->enabled = false;
    EXPECT_EQ(netSet.RefreshTcpip(), 1);
    EXPECT_EQ(bindings.actions.size(), 2u) << "a disabled path is only switched on";
    EXPECT_TRUE(bindings.paths[1]->enabled);
}

TEST_F(NetSetTest, RefreshWithoutAMatchingPathChangesNothing)
{
    Select();
    bindings.AddPath(L"ms_tcpip->{OTHER}", true);
    // A token that is not the adapter's path, or has no arrow at all, is left alone, yet the
    // refresh still answers 1.
    bindings.AddPath(L"no arrow at all", true);
    EXPECT_EQ(netSet.RefreshTcpip(), 1);
    EXPECT_TRUE(bindings.actions.empty());
}

TEST(BackupKeyCheck, AcceptsOnlyPlainPathsBelowSoftware)
{
    const std::pair<std::string, bool> cases[] = {
        {"SOFTWARE\\Zelvo\\Backup", true},
        {"software\\zelvo", true},
        {"SOFTWARE", true},
        {"\\SOFTWARE\\Zelvo", false},
        {"SYSTEM\\CurrentControlSet", false},
        {"SOFTWARE\\..\\SYSTEM", false},
        {"SOFTWARE\\.\\Zelvo", false},
        {"SOFTWARE\\\\Zelvo", false},
        {"SOFTWARE\\Zelvo\\", false},
        {"SOFTWAREX\\Zelvo", false},
        {"", false},
        {"SOFTWARE\\" + std::string(246, 'a'), true},
        {"SOFTWARE\\" + std::string(247, 'a'), false},
    };
    for (const auto& [path, accepted] : cases) {
        EXPECT_EQ(CZV_NetSet::IsAcceptedBackupKey(path), accepted) << path;
    }
}

TEST_F(NetSetTest, InitializeOnStaticAdapterBacksUpAndSwitchesToDhcp)
{
    Select();
    registry.SetDword(kInterface, "EnableDHCP", 0);
    registry.SetDword(kInterface, "DisableDhcpOnConnect", 1);
    // A static adapter has its DHCP state and DisableDhcpOnConnect saved, with the flag set to 1.
    // DHCP is then switched on and DisableDhcpOnConnect is deleted.
    EXPECT_EQ(netSet.InitializeNIC(kBackup), 1);
    EXPECT_EQ(registry.Dword(kBackup, "BackupIPSettingFlg"), 1u);
    EXPECT_EQ(registry.Dword(kBackup, "BackupDisableDhcpOnConnect"), 1u);
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 1u);
    EXPECT_FALSE(registry.Find(kInterface, "DisableDhcpOnConnect"));
    EXPECT_EQ(searchLog.Lines(), (std::vector<std::string>{
                                     "CZV_NetSet::InitializeNIC() start", "CZV_NetSet::InitializeNIC() DHCPEnabled:0",
                                     "CZV_NetSet::InitializeNIC() Setting...", "CZV_NetSet::InitializeNIC() end"}));

    // Restoring puts back both saved values and deletes the backup values, and it logs each of its
    // numbered steps.
    EXPECT_EQ(netSet.UnInitializeNIC(kBackup), 1);
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 0u);
    EXPECT_EQ(registry.Dword(kInterface, "DisableDhcpOnConnect"), 1u);
    EXPECT_FALSE(registry.Find(kBackup, "BackupIPSettingFlg"));
    EXPECT_FALSE(registry.Find(kBackup, "BackupDisableDhcpOnConnect"));
    EXPECT_EQ(serviceLog.Lines(),
              (std::vector<std::string>{"CZV_NetSet::UnInitializeNIC() 1", "CZV_NetSet::UnInitializeNIC() 2",
                                        "CZV_NetSet::UnInitializeNIC() 3", "CZV_NetSet::UnInitializeNIC() 4",
                                        "CZV_NetSet::UnInitializeNIC() 5", "CZV_NetSet::UnInitializeNIC() 5-1",
                                        "CZV_NetSet::UnInitializeNIC() 6"}));
}

TEST_F(NetSetTest, BackupWithoutDisableDhcpOnConnectRestoresOnlyTheSwitch)
{
    Select();
    registry.SetDword(kInterface, "EnableDHCP", 0);
    // The adapter has no DisableDhcpOnConnect, so the old backup value of 7 is deleted and the
    // restore does not create the value on the adapter.
    registry.SetDword(kBackup, "BackupDisableDhcpOnConnect", 7);
    EXPECT_EQ(netSet.InitializeNIC(kBackup), 1);
    EXPECT_FALSE(registry.Find(kBackup, "BackupDisableDhcpOnConnect")) << "a stale backup value goes";
    EXPECT_EQ(netSet.UnInitializeNIC(kBackup), 1);
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 0u);
    EXPECT_FALSE(registry.Find(kInterface, "DisableDhcpOnConnect"));
}

TEST_F(NetSetTest, InitializeTwiceLeavesNothingToRestore)
{
    Select();
    registry.SetDword(kInterface, "EnableDHCP", 0);
    EXPECT_EQ(netSet.InitializeNIC(kBackup), 1);
    // The second call finds DHCP already on and removes the flag, so the first backup can no
    // longer be restored and DHCP stays on.
    EXPECT_EQ(netSet.InitializeNIC(kBackup), 1) << "second call sees DHCP on";
    EXPECT_FALSE(registry.Find(kBackup, "BackupIPSettingFlg"));
    EXPECT_EQ(netSet.UnInitializeNIC(kBackup), 0) << "no flag to read";
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 1u);
}

TEST_F(NetSetTest, UnInitializeWithFlagZeroKeepsEverything)
{
    Select();
    registry.SetDword(kInterface, "EnableDHCP", 1);
    // A flag of 0 makes UnInitializeNIC answer 1 while leaving the adapter and the backup values
    // untouched.
    registry.SetDword(kBackup, "BackupIPSettingFlg", 0);
    registry.SetDword(kBackup, "BackupDisableDhcpOnConnect", 1);
    EXPECT_EQ(netSet.UnInitializeNIC(kBackup), 1);
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 1u);
    EXPECT_EQ(registry.Dword(kBackup, "BackupIPSettingFlg"), 0u);
    EXPECT_EQ(registry.Dword(kBackup, "BackupDisableDhcpOnConnect"), 1u);
}

TEST_F(NetSetTest, BackupOperationsRefuseBeforeOpeningAnyKey)
{
    Select();
    registry.opened.clear();
    // A backup path that fails IsAcceptedBackupKey is refused before any key is opened or any log
    // line is written.
    EXPECT_EQ(netSet.InitializeNIC("SOFTWARE\\..\\SYSTEM\\CurrentControlSet"), 0);
    EXPECT_EQ(netSet.UnInitializeNIC("\\SOFTWARE\\Zelvo"), 0);
    EXPECT_TRUE(registry.opened.empty());
    EXPECT_TRUE(searchLog.Lines().empty());

    // A fresh instance that shares the registry but has nothing selected also refuses without
    // opening a key.
    CZV_NetSet unselected(registry, bindings);
    EXPECT_EQ(unselected.InitializeNIC(kBackup), 0);
    EXPECT_EQ(unselected.UnInitializeNIC(kBackup), 0);
    EXPECT_TRUE(registry.opened.empty());
}

TEST_F(NetSetTest, MissingBackupKeyIsNotCreated)
{
    Select();
    registry.SetDword(kInterface, "EnableDHCP", 0);
    // The backup key is opened, never created, so a missing key answers 0 before the adapter's
    // DHCP switch is changed.
    EXPECT_EQ(netSet.InitializeNIC("SOFTWARE\\Missing"), 0);
    EXPECT_FALSE(registry.HasKey("SOFTWARE\\Missing"));
    EXPECT_EQ(registry.Dword(kInterface, "EnableDHCP"), 0u);
    EXPECT_EQ(searchLog.Lines()[1], "CZV_NetSet::InitializeNIC() Open Error2!!");
}

} // namespace

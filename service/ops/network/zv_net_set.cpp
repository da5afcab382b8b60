/*
 * Selects one network adapter by its GUID and edits that adapter's TCP/IP registry values under
 * HKLM. GetPnPIDFromGUID must succeed first, because it fills m_pnpInstanceId and m_adapterGuid,
 * and every other method returns 0 until that id is non-empty. SetIP writes a static address, mask
 * and DHCP switch. InitializeNIC switches a static adapter to DHCP and records in a caller-named
 * backup key what it changed, and UnInitializeNIC uses that record to put the static mode back.
 * RefreshTcpip toggles the adapter's TCP/IP binding so the new values are picked up.
 */
#include "zv_net_set.h"

#include "ansi_text.h"
#include "log_channels.h"

#include <cstdio>

namespace {

// Class key under Control\Network; the adapter's GUID is a subkey of it, with the PnpInstanceID
// value under its Connection subkey.
constexpr const char* kNetworkClass = "{4d36e972-e325-11ce-bfc1-08002be10318}";
// Longest address or mask text that SetIP will write as a multi-string.
constexpr size_t kMaxMultiSzText = 255;
// Longest backup key path, in characters, that IsAcceptedBackupKey lets through.
constexpr size_t kMaxBackupKey = 255;

// A key path, or empty when it would be longer than the service's path buffers.
std::string JoinKeyPath(std::initializer_list<std::string_view> parts)
{
    std::string path;
    for (const auto part : parts) {
        if (!path.empty()) {
            path += '\\';
        }
        path += part;
    }
    // An empty result makes Open return null, so an overlong path fails like a missing key. For
    // example, a joined path of 511 characters is kept, and one of 512 is dropped.
    return path.size() < CZV_NetSet::kMaxKeyPath ? path : std::string();
}

// Returns null without touching the registry when the path is empty.
std::unique_ptr<RegistryKey> Open(RegistryAccess& registry, const std::string& path, REGSAM access)
{
    return path.empty() ? nullptr : registry.OpenLocalMachine(path, access);
}

std::vector<unsigned char> MultiSzOf(const std::string& text)
{
    std::vector<unsigned char> data(text.begin(), text.end());
    data.push_back(0);
    data.push_back(0);
    return data;
}

// Keeps the bytes before the first NUL, so the terminator of a REG_SZ value is dropped; data
// without a NUL is kept whole.
std::string TextOf(const RegistryKey::Value& value)
{
    std::string text(value.data.begin(), value.data.end());
    return text.substr(0, text.find('\0'));
}

// InitializeNIC logs to PRJ_SEARCH_LOG, while UnInitializeNIC logs to DORV_SERVICE_LOG through the
// helper below.
void LogInitialize(const char* text)
{
    Log(LogChannel::PRJ_SEARCH_LOG).LogPrintf("%s", text);
}

void LogUnInitialize(const char* mark)
{
    Log(LogChannel::DORV_SERVICE_LOG).LogPrintf("%s %s", "CZV_NetSet::UnInitializeNIC()", mark);
}

} // namespace

std::string DottedDecimal(unsigned long address)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 24) & 0xFF);
    return text;
}

CZV_NetSet::CZV_NetSet(RegistryAccess& registry, TcpipBindings& bindings) : m_registry(registry), m_bindings(bindings)
{
}

// Walks the path one backslash-separated part at a time. A leading, trailing or doubled backslash
// yields an empty part and is refused. For example, "SOFTWARE\Vendor\Backup" is accepted,
// "SOFTWARE\..\SYSTEM" is refused, and "software\x" is accepted because the first part is compared
// without case.
bool CZV_NetSet::IsAcceptedBackupKey(const std::string& path)
{
    if (path.empty() || path.size() > kMaxBackupKey) {
        return false;
    }
    size_t start = 0;
    bool first = true;
    for (;;) {
        const size_t end = path.find('\\', start);
        const std::string_view part =
            std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "." and ".." are refused so the path cannot step out of the SOFTWARE subtree it names.
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        // Only the first part has to be SOFTWARE; later parts may be any non-empty names.
        if (first && !ansi_text::EqualsNoCase(part, "SOFTWARE")) {
            return false;
        }
        first = false;
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

// The per-adapter Tcpip Interfaces key, named by the selected GUID; it comes out empty, and
// therefore fails to open, if the join is too long.
std::string CZV_NetSet::InterfaceKeyPath() const
{
    return JoinKeyPath({"SYSTEM\\CurrentControlSet\\Services", "Tcpip\\Parameters\\Interfaces", m_adapterGuid});
}

long CZV_NetSet::GetPnPIDFromGUID(const std::string& guid)
{
    // Clears the selection first, so any failure below leaves no adapter selected and the other
    // methods refuse to act.
    m_pnpInstanceId.clear();
    m_adapterGuid.clear();
    // The GUID names one key in the registry paths; a backslash would lead into other keys.
    if (guid.empty() || guid.find('\\') != std::string::npos) {
        return 0;
    }
    auto key = Open(m_registry,
                    JoinKeyPath({"SYSTEM\\CurrentControlSet\\Control", "Network", kNetworkClass, guid, "Connection"}),
                    KEY_READ);
    if (!key) {
        return 0;
    }
    // Reads at most kMaxField + 1 bytes, so the id is kept to kMaxField characters plus its
    // terminator.
    const auto value = key->Query("PnpInstanceID", kMaxField + 1);
    if (!value) {
        return 0;
    }
    // An empty PnpInstanceID counts as not found, because HasSelection relies on this string being
    // non-empty.
    m_pnpInstanceId = TextOf(*value);
    if (m_pnpInstanceId.empty()) {
        return 0;
    }
    // The GUID is stored only after the id is found, so both fields are set together or both stay
    // empty.
    m_adapterGuid = guid.substr(0, kMaxField);
    return 1;
}

// Returns 1 once both strings are written. The result of the EnableDHCP write does not change the
// answer.
long CZV_NetSet::SetIP(const std::string& address, const std::string& mask, DWORD dhcp)
{
    if (!HasSelection()) {
        return 0;
    }
    auto key = Open(m_registry, InterfaceKeyPath(), KEY_WRITE);
    if (!key) {
        return 0;
    }
    // The address is written before the mask, so a failure on the mask leaves the new address
    // already stored.
    if (address.size() > kMaxMultiSzText || !key->Set("IPAddress", REG_MULTI_SZ, MultiSzOf(address))) {
        return 0;
    }
    if (mask.size() > kMaxMultiSzText || !key->Set("SubnetMask", REG_MULTI_SZ, MultiSzOf(mask))) {
        return 0;
    }
    key->Set("EnableDHCP", REG_DWORD, DwordData(dhcp));
    key->Flush();
    return 1;
}

// Returns 1 whenever an adapter is selected, whether or not a matching binding path was found.
long CZV_NetSet::RefreshTcpip()
{
    if (!HasSelection()) {
        return 0;
    }
    // The callback returns true for paths it skips and false after handling the first path that
    // matches.
    m_bindings.ForEachPath([this](const std::wstring& token, TcpipBindingPath& path) {
        std::string text;
        if (!ansi_text::FromWide(token, text)) {
            return true;
        }
        // The token is cut to kMaxField characters before the match, the same limit the stored id
        // has.
        text.resize(std::min(text.size(), kMaxField));
        const size_t arrow = text.find('>');
        // Only the text after the first '>' is compared. For a token "a->b", that text is "b", and
        // it must equal the PnP instance id without regard to case.
        if (arrow == std::string::npos || !ansi_text::EqualsNoCase(text.substr(arrow + 1), m_pnpInstanceId)) {
            return true;
        }
        // An enabled path is switched off and on again; a disabled one only on.
        if (path.IsEnabled() != S_FALSE) {
            // Any IsEnabled answer other than S_FALSE, including an error, leads to the disable
            // step, and each change is applied on its own.
            path.Enable(false);
            path.Apply();
        }
        if (path.IsEnabled() != S_OK) {
            path.Enable(true);
            path.Apply();
        }
        return false;
    });
    return 1;
}

// Returns 1 once EnableDHCP could be read, whichever branch ran. Returns 0 if a key fails to open
// or the value cannot be read. UnInitializeNIC reads back what the static branch writes here.
long CZV_NetSet::InitializeNIC(const std::string& backupKey)
{
    if (!IsAcceptedBackupKey(backupKey) || !HasSelection()) {
        return 0;
    }
    LogInitialize("CZV_NetSet::InitializeNIC() start");
    long result = 0;
    // Both keys are opened for read and write because values are read from and written to each.
    auto interfaceKey = Open(m_registry, InterfaceKeyPath(), KEY_READ | KEY_WRITE);
    std::unique_ptr<RegistryKey> backup;
    if (!interfaceKey) {
        LogInitialize("CZV_NetSet::InitializeNIC() Open Error!!");
    } else if (!(backup = Open(m_registry, backupKey, KEY_READ | KEY_WRITE))) {
        LogInitialize("CZV_NetSet::InitializeNIC() Open Error2!!");
    } else {
        // Flushes the interface key before reading EnableDHCP.
        interfaceKey->Flush();
        const auto dhcp = DwordOf(interfaceKey->Query("EnableDHCP", sizeof(DWORD)));
        if (!dhcp) {
            LogInitialize("CZV_NetSet::InitializeNIC() Query Error!!");
        } else {
            Log(LogChannel::PRJ_SEARCH_LOG)
                .LogPrintf("CZV_NetSet::InitializeNIC() DHCPEnabled:%d", static_cast<int>(*dhcp));
            // With DHCP already on there is nothing to restore later, so any leftover flag is
            // removed and UnInitializeNIC will restore nothing.
            if (*dhcp != 0) {
                LogInitialize("CZV_NetSet::InitializeNIC() NonSetting...");
                backup->Delete("BackupIPSettingFlg");
            } else {
                LogInitialize("CZV_NetSet::InitializeNIC() Setting...");
                // The flag tells UnInitializeNIC to switch the adapter back to static addressing.
                backup->Set("BackupIPSettingFlg", REG_DWORD, DwordData(1));
                // A missing DisableDhcpOnConnect removes any stale backup copy, so a later restore
                // does not bring back an old value.
                if (const auto onConnect = DwordOf(interfaceKey->Query("DisableDhcpOnConnect", sizeof(DWORD)))) {
                    backup->Set("BackupDisableDhcpOnConnect", REG_DWORD, DwordData(*onConnect));
                } else {
                    backup->Delete("BackupDisableDhcpOnConnect");
                }
                // The backup is written before the interface key is changed, so a restore record
                // exists before DHCP is turned on.
                interfaceKey->Set("EnableDHCP", REG_DWORD, DwordData(1));
                interfaceKey->Delete("DisableDhcpOnConnect");
            }
            result = 1;
        }
    }
    // Both keys are flushed on every path that opened them, including the error paths.
    for (auto* key : {interfaceKey.get(), backup.get()}) {
        if (key != nullptr) {
            key->Flush();
        }
    }
    LogInitialize("CZV_NetSet::InitializeNIC() end");
    return result;
}

// Returns 1 whenever BackupIPSettingFlg could be read, even when it is 0. Returns 0 if a key fails
// to open or the flag is missing.
long CZV_NetSet::UnInitializeNIC(const std::string& backupKey)
{
    if (!IsAcceptedBackupKey(backupKey) || !HasSelection()) {
        return 0;
    }
    LogUnInitialize("1");
    long result = 0;
    std::unique_ptr<RegistryKey> backup;
    auto interfaceKey = Open(m_registry, InterfaceKeyPath(), KEY_READ | KEY_WRITE);
    if (interfaceKey) {
        LogUnInitialize("2");
        // The backup key is opened only after the interface key opened, so interfaceKey is
        // non-null wherever backup is used below.
        backup = Open(m_registry, backupKey, KEY_READ | KEY_WRITE);
    }
    if (backup) {
        LogUnInitialize("3");
        backup->Flush();
        if (const auto flag = DwordOf(backup->Query("BackupIPSettingFlg", sizeof(DWORD)))) {
            LogUnInitialize("4");
            // A zero flag means the adapter was on DHCP before InitializeNIC, so nothing is
            // changed.
            if (*flag != 0) {
                LogUnInitialize("5");
                interfaceKey->Set("EnableDHCP", REG_DWORD, DwordData(0));
                if (const auto onConnect = DwordOf(backup->Query("BackupDisableDhcpOnConnect", sizeof(DWORD)))) {
                    LogUnInitialize("5-1");
                    // DisableDhcpOnConnect is written back only if InitializeNIC saved a copy of
                    // it.
                    interfaceKey->Set("DisableDhcpOnConnect", REG_DWORD, DwordData(*onConnect));
                }
                // Both backup values are removed after the restore, so a second call finds no flag
                // and returns 0 without touching the adapter.
                backup->Delete("BackupIPSettingFlg");
                backup->Delete("BackupDisableDhcpOnConnect");
            }
            LogUnInitialize("6");
            result = 1;
        }
    }
    // Unlike InitializeNIC, no end line is logged after the flushes.
    for (auto* key : {interfaceKey.get(), backup.get()}) {
        if (key != nullptr) {
            key->Flush();
        }
    }
    return result;
}

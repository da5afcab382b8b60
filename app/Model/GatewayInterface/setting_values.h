#pragma once

// The per-user settings key, the values it holds, and the application manager's key.
// Every Setting value reads through PersistenceServiceIF; a flag counts as set only when it
// holds exactly 1, and each reader uses the default below when the read fails for any reason.

inline constexpr char16_t kSettingKeyPath[] = u"SOFTWARE\\MARUN ZELVO CORPORATION\\Zelvo Tavlo\\Setting";

namespace SettingValue {
// DWORD, default: privacy statement still to be shown. 1 once accepted; more than 0 counts.
inline constexpr char kLastCheckedPrivacyStatementVersion[] = "LastCheckedPrivacyStatementVersion";
// DWORD, default: usage-survey question still to be shown. 1 once answered; more than 0 counts.
inline constexpr char kLastResearchUsageSituationVersion[] = "LastResearchUsageSituationVersion";
// DWORD flag, default not allowed: the user allows the usage survey (analytics).
inline constexpr char kResearchUsageSituation[] = "ResearchUsageSituation";
// DWORD flag, default off: keep running in the tray and start with Windows.
inline constexpr char kResidentApp[] = "ResidentApp";
// DWORD flag, default off: start sharing the screen on connect.
inline constexpr char kConnectAndProjection[] = "ConnectAndProjection";
// DWORD flag, default off: keep and show the connection history.
inline constexpr char kShowProjectorHistory[] = "ShowProjectorHistory";
// DWORD, default noControl: index of the chosen BandwidthControl; 9 or more reads as noControl.
inline constexpr char kProjectionBand[] = "ProjectionBand";
// SZ, default: save folder not chosen. Base folder of received whiteboard files; empty = not chosen.
inline constexpr char kAnnotationFileFolderPath[] = "AnnotationFileFolderPath";
// SZ, never read: the application version, written at every start of the main window.
inline constexpr char kCurrentAppVersion[] = "CurrentAppVersion";
// DWORD flag, default off: do not show the access-point restriction dialog again.
inline constexpr char kNotShowConnectionRestrictionDialog[] = "NotShowConnectionRestrictionDialog";
// DWORD, default 0: consecutive wrong connection codes.
inline constexpr char kConnectionCodeAttemptCount[] = "ConnectionCodeAttemptCount";
// SZ, default no lock: end of the code-entry lock as a local date-time text; empty = no lock.
inline constexpr char kConnectionCodeErrorLockUntil[] = "ConnectionCodeErrorLockUntil";
// DWORD, default 0: number of connections made.
inline constexpr char kConnectionCount[] = "ConnectionCount";
// DWORD flag, default off: never show the satisfaction survey again.
inline constexpr char kNotShowSatisfactionDialog[] = "NotShowSatisfactionDialog";
// DWORD flag, default off: the satisfaction survey was answered.
inline constexpr char kSatisfactionAlreadyAnswered[] = "SatisfactionAlreadyAnswered";
} // namespace SettingValue

// The application manager's key under HKEY_LOCAL_MACHINE, read only.
inline constexpr char16_t kOrlmKeyPath[] = u"SOFTWARE\\MARUN ZELVO CORPORATION\\Zelvo Orlenta";

namespace OrlmValue {
// SZ: the manager program's installation folder.
inline constexpr char kInstDir[] = "InstDir";
// SZ: the file name of the manager program's executable.
inline constexpr char kExecutionProcessName[] = "ExecutionProcessName";
} // namespace OrlmValue

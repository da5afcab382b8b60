/*
 * Tests ProgramLauncher against a fake platform and a fake trust verifier. RunApplication, the
 * SYSTEM start, must lock the program file, check its signer against the expected name, build a
 * token from the first lsass.exe for the console session and start the program with the parameters
 * alone as its command line. RunApplicationAsUser, the console user's start, skips the signer
 * check. Each failure step is pinned to an exact sequence of log lines, which RecordingLog
 * captures for as long as the fixture lives. Most tests also check that the fake got every handle
 * back. The last test drives vexautl::LaunchNetworkProjectionInteractive through a starter that
 * only records what it is asked to run.
 */
#include "launch/authenticode_info.h"
#include "launch/program_launcher.h"
#include "vexautl_operations.h"

#include "fake_launch.h"
#include "recording_log.h"

#include <gtest/gtest.h>

namespace program_launcher_test {

// The launcher is built to expect this name, and SetUp gives the program this signer. Every
// refusal case below therefore differs from it in some way.
constexpr const char* kSigner = "MARUN ZELVO CORPORATION";
// The same path appears in wide form as the trust table's key, so both spellings must change
// together.
constexpr const char* kProgram = "C:\\Zelvo\\KRV_DRNI.exe";

class LauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Only this exact wide path has a signature entry. Any other path the launcher is asked
        // about has none.
        trust.files[L"C:\\Zelvo\\KRV_DRNI.exe"] = {true, kSigner};
        // The verifier writes into the platform's call list, so "verify" lands in the same ordered
        // trace as lock, create and unlock, which the locking test compares.
        trust.calls = &platform.calls;
    }
    std::vector<std::string> SystemLines() const { return systemLog.Lines(); }

    FakeLaunchPlatform platform;
    FakeTrustVerifier trust;
    // Members are built in declaration order, so platform and trust exist before the launcher
    // keeps references to them.
    ProgramLauncher launcher{platform, trust, kSigner};
    // Each RecordingLog takes over its channel's writer until the fixture is destroyed. The two
    // logs separate the SYSTEM start's lines from the console user's.
    RecordingLog systemLog{LogChannel::PRJCONTROL_LOG};
    RecordingLog userLog{LogChannel::UD_SERVICE_LOG};
};

TEST_F(LauncherTest, SystemStartUsesTheLsassTokenInTheConsoleSession)
{
    // A session number other than the fake's default, so tokenSession equal to 3 shows the token
    // was moved into the session the platform reported.
    platform.consoleSession = 3;
    EXPECT_TRUE(launcher.RunApplication(kProgram, " C:", "C:\\Zelvo\\"));
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].token, "system token");
    EXPECT_EQ(platform.started[0].program, kProgram);
    // Only the parameters are passed, with their leading space. No program path is put in front.
    EXPECT_EQ(platform.started[0].commandLine, " C:") << "the parameters are the whole command line";
    EXPECT_EQ(platform.started[0].currentFolder, "C:\\Zelvo\\");
    // 612 is the first lsass.exe entry in the fake's snapshot, so a later match must not replace
    // it.
    EXPECT_EQ(platform.openedProcessId, 612u) << "the first lsass.exe";
    EXPECT_EQ(platform.tokenSession, 3u);
    EXPECT_TRUE(platform.AllReleased());
    // "end(1)" marks success. A refused start ends with "end(0)" instead.
    EXPECT_EQ(SystemLines(), (std::vector<std::string>{"CServiceModule::RunApplication(). 282. start",
                                                       "OpenSystemProcess(). 101. find!!",
                                                       "CServiceModule::RunApplication(). 348. end(1)"}));
}

TEST_F(LauncherTest, ProgramFileStaysLockedFromTheSignerCheckUntilTheProcessExists)
{
    EXPECT_TRUE(launcher.RunApplication(kProgram, "", "C:\\Zelvo"));
    const auto& calls = platform.calls;
    // Returns the index of the first matching call. A call that never happened yields the list's
    // size.
    const auto at = [&calls](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    // Lock comes before verify, verify before create, and create before unlock. The file that was
    // checked therefore stays the file that is started.
    EXPECT_LT(at("lock C:\\Zelvo\\KRV_DRNI.exe"), at("verify"));
    EXPECT_LT(at("verify"), at("create C:\\Zelvo\\KRV_DRNI.exe"));
    EXPECT_LT(at("create C:\\Zelvo\\KRV_DRNI.exe"), at("unlock C:\\Zelvo\\KRV_DRNI.exe"));
    ASSERT_EQ(trust.verifiedHandles.size(), 1u);
    // The verifier gets the locked file's handle, not just the path.
    EXPECT_NE(trust.verifiedHandles[0], nullptr) << "the check reads the locked handle";
    EXPECT_TRUE(platform.AllReleased());
}

TEST_F(LauncherTest, SignerCheckRefusalsStartNothing)
{
    struct Case {
        const char* what;
        FakeTrustVerifier::Signature signature;
    };
    // Each case must refuse. The signer comparison is exact: a difference in case only, a missing
    // name and an empty name all fail.
    const Case cases[] = {
        {"signature does not verify", {false, kSigner}},
        {"another signer", {true, std::string("OTHER CORPORATION")}},
        {"signer differs only in case", {true, std::string("Marun Zelvo Corporation")}},
        {"no signer name", {true, std::nullopt}},
        {"empty signer name", {true, std::string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's launcher is reused, so the log is cleared and the signature is replaced on
        // each pass.
        systemLog.Clear();
        trust.files[L"C:\\Zelvo\\KRV_DRNI.exe"] = c.signature;
        EXPECT_FALSE(launcher.RunApplication(kProgram, "", "C:\\Zelvo"));
        EXPECT_TRUE(platform.started.empty());
        // Only start and end(0) are logged, with no token lines: the signer check happens before
        // any system token is sought.
        EXPECT_EQ(SystemLines(), (std::vector<std::string>{"CServiceModule::RunApplication(). 282. start",
                                                           "CServiceModule::RunApplication(). 348. end(0)"}));
    }
    EXPECT_TRUE(platform.AllReleased());
}

TEST_F(LauncherTest, ProgramThatCannotBeLockedIsNotStarted)
{
    // There is no trust entry for this path, and the launcher must stop before the signer check,
    // since no verification is recorded.
    EXPECT_FALSE(launcher.RunApplication("C:\\Zelvo\\missing.exe", "", "C:\\Zelvo"));
    EXPECT_TRUE(platform.started.empty());
    EXPECT_TRUE(trust.verifiedHandles.empty());
}

TEST(AuthenticodeInfo, PathsTooLongForTheCheckAreRefused)
{
    FakeTrustVerifier trust;
    // fits has 3 + 255 = 258 characters plus the terminator. tooLong has 260 plus the terminator.
    const std::string fits = "C:\\" + std::string(255, 'a'); // 258 units and the terminator
    const std::string tooLong = "C:\\" + std::string(257, 'a');
    // The wide key is made by widening each char, which keeps plain ASCII paths unchanged.
    trust.files[std::wstring(fits.begin(), fits.end())] = {true, kSigner};
    trust.files[std::wstring(tooLong.begin(), tooLong.end())] = {true, kSigner};
    CAuthenticodeInfo info(trust, kSigner);
    EXPECT_TRUE(info.isAuthenticodeCheck(fits));
    EXPECT_FALSE(info.isAuthenticodeCheck(tooLong));
    // A single verification shows that the longer path was refused before the verifier was asked.
    EXPECT_EQ(trust.verifiedHandles.size(), 1u);
}

// Each case breaks one step of getting the system token. The expected lines are those logged
// between "start" and the closing GetSessionUserToken error.
TEST_F(LauncherTest, EachFailureOfTheSystemTokenIsLoggedWithItsLine)
{
    struct Case {
        const char* what;
        // Mutates a freshly built platform, so each case starts from the fake's defaults.
        std::function<void(FakeLaunchPlatform&)> arrange;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"no Kernel32",
         [](auto& p) { p.sessionLookup = LaunchPlatform::SessionLookup::NoLibrary; },
         {"GetSessionSystemToken(). 139. LoadLibrary(\"Kernel32.dll\") Error!!"}},
        {"no session function",
         [](auto& p) { p.sessionLookup = LaunchPlatform::SessionLookup::NoFunction; },
         {"GetSessionSystemToken(). 146. WTSGetActiveConsoleSessionId() Error!!"}},
        {"no debug privilege",
         [](auto& p) { p.heldPrivileges.erase("SeDebugPrivilege"); },
         {"OpenSystemProcess(). 83. SetProcessPrivilege() Error!!",
          "GetSessionSystemToken(). 157. OpenSystemProcess() Error!!"}},
        {"no snapshot",
         [](auto& p) { p.snapshot = {}; },
         {"OpenSystemProcess(). 89. CreateToolhelp32Snapshot() Error!!",
          "GetSessionSystemToken(). 157. OpenSystemProcess() Error!!"}},
        {"empty snapshot",
         [](auto& p) {
             // The snapshot is marked taken but holds no entries. Its third field, 18, is the
             // error code that the Process32First line prints in parentheses.
             p.snapshot = {true, {}, 18};
         },
         {"OpenSystemProcess(). 106. Process32First() Error!!(18)", "OpenSystemProcess(). 114. OpenProcess() Error!!",
          "GetSessionSystemToken(). 157. OpenSystemProcess() Error!!"}},
        {"only LSASS.EXE in capitals",
         [](auto& p) {
             // Name matching is case-sensitive: an entry spelled in capitals is not found, and
             // OpenProcess fails.
             p.snapshot = {true, {{9, "LSASS.EXE"}}, 0};
         },
         {"OpenSystemProcess(). 114. OpenProcess() Error!!",
          "GetSessionSystemToken(). 157. OpenSystemProcess() Error!!"}},
        {"token not opened",
         [](auto& p) { p.failProcessToken = true; },
         {"OpenSystemProcess(). 101. find!!", "GetSessionSystemToken(). 164. OpenProcessToken() Error!!"}},
        {"token not duplicated",
         [](auto& p) { p.failDuplicate = true; },
         {"OpenSystemProcess(). 101. find!!", "GetSessionSystemToken(). 174. DuplicateTokenEx() Error!!"}},
        {"no TCB privilege",
         [](auto& p) { p.heldPrivileges.erase("SeTcbPrivilege"); },
         {"OpenSystemProcess(). 101. find!!", "GetSessionSystemToken(). 184. SetProcessPrivilege() Error!!"}},
        {"session being switched",
         [](auto& p) { p.failSetSession = true; },
         {"OpenSystemProcess(). 101. find!!", "GetSessionSystemToken(). 191. SetTokenInformation() Error!!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new platform and a launcher bound to it for each case, so one case's change cannot
        // leak into the next. The fixture's trust verifier still signs the program.
        FakeLaunchPlatform fresh;
        c.arrange(fresh);
        ProgramLauncher launcher(fresh, trust, kSigner);
        systemLog.Clear();
        EXPECT_FALSE(launcher.RunApplication(kProgram, "", "C:\\Zelvo"));
        std::vector<std::string> expected = {"CServiceModule::RunApplication(). 282. start"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("CServiceModule::RunApplication(). 345. GetSessionUserToken Function Error");
        expected.push_back("CServiceModule::RunApplication(). 348. end(0)");
        EXPECT_EQ(SystemLines(), expected);
        EXPECT_TRUE(fresh.started.empty());
        // Handles taken before the failing step must still be released.
        EXPECT_TRUE(fresh.AllReleased());
    }
}

TEST_F(LauncherTest, EnvironmentAndCreationFailuresAreLogged)
{
    platform.failEnvironment = true;
    EXPECT_FALSE(launcher.RunApplication(kProgram, "", "C:\\Zelvo"));
    // Index 2 is the line after "start" and lsass's "find!!", so the environment failure is
    // reported right after the token was obtained.
    EXPECT_EQ(SystemLines()[2], "CServiceModule::RunApplication(). 339. CreateEnvironmentBlock Function Error");

    platform.failEnvironment = false;
    // ERROR_ACCESS_DENIED is 5, which appears in brackets in the logged line.
    platform.createError = ERROR_ACCESS_DENIED;
    // The log is cleared so the creation error is again the third line.
    systemLog.Clear();
    EXPECT_FALSE(launcher.RunApplication(kProgram, "", "C:\\Zelvo"));
    EXPECT_EQ(SystemLines()[2], "CServiceModule::RunApplication(). 331. CreateProcessAsUser Function Error[5]");
    EXPECT_TRUE(platform.AllReleased());
}

TEST_F(LauncherTest, UserStartNeedsSomeoneAtTheConsole)
{
    // The user token is used, and the empty parameters give an empty command line.
    EXPECT_TRUE(launcher.RunApplicationAsUser("E:\\Zelvo Sendora.exe", "", "E:\\"));
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].token, "user token");
    EXPECT_EQ(platform.started[0].commandLine, "");
    EXPECT_TRUE(trust.verifiedHandles.empty()) << "the console user's start has no signer check";
    // The user log gets the module, parameter and folder, each after its label, with nothing after
    // the label when the value is empty.
    EXPECT_EQ(userLog.Lines(),
              (std::vector<std::string>{
                  "CServiceModule::RunApplication() pszModule:E:\\Zelvo Sendora.exe",
                  "CServiceModule::RunApplication() pszParam:", "CServiceModule::RunApplication() pszCurDir:E:\\"}));

    // With no one logged on the start fails, yet the same three lines are written, and the system
    // log stays empty.
    platform.userLoggedOn = false;
    userLog.Clear();
    EXPECT_FALSE(launcher.RunApplicationAsUser("E:\\Zelvo Sendora.exe", "", "E:\\"));
    EXPECT_EQ(userLog.Lines().size(), 3u);
    EXPECT_TRUE(SystemLines().empty());
    EXPECT_TRUE(platform.AllReleased());
}

// Records the starts that the network projection method asks for.
class RecordingStarter : public ApplicationStarter {
public:
    // Every RunApplication call returns answer. runs keeps each call's program, parameters and
    // folder in order.
    BOOL answer = TRUE;
    std::vector<std::vector<std::string>> runs;
    BOOL RunApplication(const std::string& program, const std::string& parameters, const std::string& folder) override
    {
        runs.push_back({program, parameters, folder});
        return answer;
    }
    // The user start always answers FALSE.
    BOOL RunApplicationAsUser(const std::string&, const std::string&, const std::string&) override { return FALSE; }
};

TEST(NetworkProjectionLaunch, ProgramPathLosesTrailingBackslashesAndTheFolderStaysAsGiven)
{
    RecordingLog log(LogChannel::PRJCONTROL_LOG);
    RecordingStarter starter;
    // Every expected log line of the method begins with this prefix.
    const std::string prefix = "CVEXAUTL_ENSVA::LaunchNetworkProjectionInteractive()";
    const std::string parameters = " /auto";
    struct Case {
        std::string installPath;
        std::string program;
    };
    // Trailing backslashes are removed before the program's name is appended, and a path without
    // one still gets a single separator. The leading backslashes of a share are kept.
    const Case cases[] = {
        {"C:\\Zelvo\\\\", "C:\\Zelvo\\KRV_DRNI.exe"},
        {"C:\\Zelvo", "C:\\Zelvo\\KRV_DRNI.exe"},
        // A network share keeps its leading backslashes: without them it names a relative path.
        {"\\\\server\\share\\Zelvo\\\\", "\\\\server\\share\\Zelvo\\KRV_DRNI.exe"},
        {"\\\\server\\share", "\\\\server\\share\\KRV_DRNI.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installPath);
        starter.runs.clear();
        log.Clear();
        EXPECT_EQ(vexautl::LaunchNetworkProjectionInteractive(starter, &c.installPath, &parameters), S_OK);
        // The folder reaches the starter exactly as given, trailing backslashes included.
        EXPECT_EQ(starter.runs, (std::vector<std::vector<std::string>>{{c.program, " /auto", c.installPath}}));
        // The Run line puts ", " before the parameters, so " /auto" shows two spaces.
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{prefix + ". 832. start",
                                            prefix + ". 904. Run(" + c.program + ",  /auto, " + c.installPath + ")",
                                            prefix + ". 915. end(1)"}));
    }

    starter.answer = FALSE;
    log.Clear();
    const std::string local = "C:\\Zelvo";
    EXPECT_EQ(vexautl::LaunchNetworkProjectionInteractive(starter, &local, &parameters), S_FALSE);
    EXPECT_EQ(log.Lines().back(), prefix + ". 910. end(0)");

    starter.runs.clear();
    log.Clear();
    // A null install path answers S_FALSE right after "start", and nothing is run.
    EXPECT_EQ(vexautl::LaunchNetworkProjectionInteractive(starter, nullptr, &parameters), S_FALSE);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{prefix + ". 832. start", prefix + ". 867. end(0)"}));
    EXPECT_TRUE(starter.runs.empty());
}

} // namespace program_launcher_test

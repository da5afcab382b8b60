// KRV_ENGN.dll as the application loads it: by name beside the executable, every
// export looked up by name, callbacks from the engine's own thread.
#include "krv_engn/vexa_utils_native.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Every name here must resolve through GetProcAddress; the list holds the 24 exports the
// application looks up.
const char* const kExports[] = {
    "VexaUtils_IsNeedFirewallSetting",
    "VexaUtils_SetFirewallSetting",
    "VexaUtils_Initialize",
    "VexaUtils_SetSearchEventListener",
    "VexaUtils_SetConnectEventListener",
    "VexaUtils_ClearSearchEventListener",
    "VexaUtils_ClearConnectEventListener",
    "VexaUtils_Uninitialize",
    "VexaUtils_StartAutoSearch",
    "VexaUtils_StartManualSearch",
    "VexaUtils_StopSearch",
    "VexaUtils_DeletePjInfo",
    "VexaUtils_StartConnectPreSearch",
    "VexaUtils_StartConnect",
    "VexaUtils_StartDisconnect",
    "VexaUtils_DisconnectWLAN",
    "VexaUtils_SetEncryption",
    "VexaUtils_SetAudioTransfer",
    "VexaUtils_SetUseInteractivePen",
    "VexaUtils_SetScreenSharingOnConnect",
    "VexaUtils_SetProjectionStatus",
    "VexaUtils_SetProjectionBand",
    "VexaUtils_GetWLANPowerStatus",
    "VexaUtils_RecovaryFirewallSetting",
};

// Atomics because the callbacks write these on the engine's thread while the test thread reads
// them; g_searchEnd starts at -1, so any reported result, 0 included, ends the wait.
std::atomic<NativePjInfo*> g_found{nullptr};
std::atomic<int> g_searchEnd{-1};
std::atomic<DWORD> g_callbackThread{0};

void onSearchEnd(std::int32_t result)
{
    g_searchEnd = result;
}

void onPjInfo(NativePjInfo* pjInfo)
{
    g_callbackThread = GetCurrentThreadId();
    g_found = pjInfo;
}

// Casts through void* to the exact typedef; a missing export yields a null function pointer.
template <class F>
F lookup(HMODULE library, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

TEST(KrvEngnDllTest, ExportsAndCallbacksWorkAcrossTheDllBoundary)
{
    // A directory per process id keeps concurrent runs from sharing scenario and journal files.
    auto dir = std::filesystem::temp_directory_path() / ("krv_engn_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(dir);
    auto scenario = dir / "scenario.json";
    auto journal = dir / "journal.jsonl";
    // One projector with id 4 found in manual mode, and Initialize set to return 2; the escaped
    // name is compared again after the search to check that UTF-16 text passes through.
    std::ofstream(scenario) << R"({"projectors":[{"id":4,"name":"\u4f1a\u8b70\u5ba4","ipAddress":"10.0.0.4",)"
                               R"("isFindManualMode":1}],"returns":{"VexaUtils_Initialize":2}})";
    // Both variables are set before the library is loaded, since the engine reads them from the
    // environment.
    _putenv_s("KRV_ENGN_SCENARIO", scenario.string().c_str());
    _putenv_s("KRV_ENGN_JOURNAL", journal.string().c_str());

    // Loaded by bare name, so the DLL has to be where the loader's search order finds it, such as
    // beside the test executable.
    HMODULE library = LoadLibraryW(L"KRV_ENGN.dll");
    ASSERT_NE(library, nullptr);
    for (const char* name : kExports)
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;

    auto initialize = lookup<VexaUtils_Initialize_t>(library, "VexaUtils_Initialize");
    EXPECT_EQ(initialize(u"key", u"mutex", u"en"), 2);
    lookup<VexaUtils_SetSearchEventListener_t>(library, "VexaUtils_SetSearchEventListener")(&onSearchEnd, &onPjInfo);
    ASSERT_EQ(lookup<VexaUtils_StartAutoSearch_t>(library, "VexaUtils_StartAutoSearch")(true), 0);
    // Polls up to 500 times at 10 ms, about five seconds, for the search-end callback.
    for (int i = 0; i < 500 && g_searchEnd < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_searchEnd, 0);
    ASSERT_NE(g_found.load(), nullptr);
    // Confirms the callback ran on a thread other than the test's.
    EXPECT_NE(g_callbackThread.load(), GetCurrentThreadId());
    EXPECT_EQ(std::u16string(g_found.load()->name), u"\u4f1a\u8b70\u5ba4");
    EXPECT_EQ(std::u16string(g_found.load()->ipAddress), u"10.0.0.4");

    auto deletePjInfo = lookup<VexaUtils_DeletePjInfo_t>(library, "VexaUtils_DeletePjInfo");
    EXPECT_EQ(deletePjInfo(g_found.load()), 0);
    // The same pointer is passed a second time to check that the engine refuses it.
    EXPECT_EQ(deletePjInfo(g_found.load()), -1) << "a second return is refused";
    lookup<VexaUtils_ClearSearchEventListener_t>(library, "VexaUtils_ClearSearchEventListener")();
    EXPECT_EQ(lookup<VexaUtils_Uninitialize_t>(library, "VexaUtils_Uninitialize")(), 0);
    // The journal opens and closes its file for each line, so every entry is on disk once the
    // library is freed.
    FreeLibrary(library);

    std::string text;
    {
        std::ifstream in(journal);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("\"call\":\"VexaUtils_StartAutoSearch\""), std::string::npos);
    // The refused second DeletePjInfo is expected to leave this entry in the journal.
    EXPECT_NE(text.find("\"problem\":\"pjInfoDeletedTwice\""), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace

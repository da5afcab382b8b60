/*
 * Tests the file-backed registry hive. They check that names, types and bytes survive a save and
 * reload, that a damaged file makes every RegistryIO call fail without being rewritten, that CRLF
 * lines load, that loading many keys stays fast, and where the hive file lives. Each test first
 * creates a ScratchRegistryKey, which points XDG_CONFIG_HOME at a fresh temporary folder, so the
 * file that RegistryHive::fileOf returns belongs to that test alone. Tests either drive
 * RegistryHive directly through load, addKey, findKey and save, or go through RegistryIO and then
 * inspect the file's bytes.
 */
#include "Model/Driver/registry_io.h"
#include "Model/Driver/registry_io_file_hive.h"
#include "Model/Driver/tests/registry_scratch_key.h"
#include "Model/DriverInterface/persistence_exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace std::string_literals;

// Reads the whole file as raw bytes with no newline translation; a file that cannot be opened
// gives an empty string.
std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RegistryHiveTest, KeepsAnyNameTypeAndBytesAcrossSaveAndLoad)
{
    ScratchRegistryKey scratch;
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    // Brackets, '=' and '!' also appear as syntax in the hive's line format (see
    // ReadsLinesEndingInCrLf), so a key name holding them, plus a non-ASCII letter and a character
    // outside the BMP, must round-trip unchanged.
    const std::u16string oddKey = u"Software\\[odd]=%!\u00E9\U0001F600 key";
    // An empty name, a name with syntax and control characters, and a name holding a lone
    // surrogate unit with an unusual type and no data bytes.
    const std::vector<RegistryHiveValue> values = {
        {u"", 1, {0, 0}},
        {u"=[a]%20!\n\r\t", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"\xD800 lone surrogate", 0x12345678, {}},
    };
    RegistryHive hive;
    // The scratch folder is fresh, so load has to succeed before anything has been written there.
    ASSERT_TRUE(hive.load(file));
    auto& key = hive.addKey(oddKey);
    key.values = values;
    key.denied = true;
    // The denied flag is saved along with the values.
    ASSERT_TRUE(hive.save(file));

    RegistryHive reloaded;
    ASSERT_TRUE(reloaded.load(file));
    // Only the full path was added, yet its parent exists after reload, and the lookup ignores
    // ASCII case.
    ASSERT_TRUE(reloaded.findKey(u"SOFTWARE"));
    auto* found = reloaded.findKey(oddKey);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->denied);
    ASSERT_EQ(found->values.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(found->values[i].name, values[i].name) << i;
        EXPECT_EQ(found->values[i].type, values[i].type) << i;
        EXPECT_EQ(found->values[i].data, values[i].data) << i;
    }
    // Only the hive itself is left behind, no temporary file.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(file.parent_path()), std::filesystem::directory_iterator()),
        1);
}

TEST(RegistryHiveTest, DamagedFileFailsEveryOperationAndIsLeftAlone)
{
    ScratchRegistryKey scratch;
    // RegistryIO writes through to the hive file, so this DWORD write creates the file on disk
    // that the test then damages.
    RegistryIO io{Logger("RegistryHiveTest")};
    io.writeRegistryDword(scratch.path(), u"V", 1, kHkeyCurrentUser);
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    // A line without '=' is not a valid value line, so appending one makes the whole file fail to
    // parse.
    const std::string damaged = contentOf(file) + "NoEqualsSign\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    // Gives the exception's text form, or "no failure" when the call completes; only
    // GeneralException is caught, so any other exception type fails the test.
    const auto failure = [](const std::function<void()>& operation) {
        try {
            operation();
            return std::string("no failure");
        } catch (const GeneralException& e) {
            return e.toString();
        }
    };
    // A read and a write on a damaged hive both fail as a failure to open the key, with the
    // generic exception class rather than PathNotFound or AccessDenied.
    EXPECT_EQ(failure([&] { io.readRegistryDword(scratch.path(), u"V", kHkeyCurrentUser); }),
              "Exception: Failed to open registry key.");
    EXPECT_EQ(failure([&] { io.writeRegistryDword(scratch.path(), u"V", 2, kHkeyCurrentUser); }),
              "Exception: Failed to open registry key.");
    // The failed write must leave the damaged bytes exactly as they were.
    EXPECT_EQ(contentOf(file), damaged);
}

TEST(RegistryHiveTest, ReadsLinesEndingInCrLf)
{
    ScratchRegistryKey scratch;
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    std::filesystem::create_directories(file.parent_path());
    // A hand-written hive: a header line, two key sections, a !denied marker for the section above
    // it, and a value line of the form name=type:hex data, with every line ending in CRLF.
    std::ofstream(file, std::ios::binary) << "ZTREG 1\r\n[Software]\r\n[Software\\A]\r\n!denied\r\nV=4:01000000\r\n";

    RegistryHive hive;
    ASSERT_TRUE(hive.load(file));
    // The lower-case lookup must find "Software\A", which also shows that no trailing '\r' stayed
    // in the key name.
    auto* key = hive.findKey(u"software\\a");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->denied);
    ASSERT_TRUE(key->findValue(u"v"));
    // The hex "01000000" decodes to the bytes 1, 0, 0, 0 in file order.
    EXPECT_EQ(key->findValue(u"v")->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST(RegistryHiveTest, ManyKeysLoadInLinearTime)
{
    ScratchRegistryKey scratch;
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    std::filesystem::create_directories(file.parent_path());
    // 60000 sections of three lines each, plus the header line.
    constexpr int kKeys = 60000;
    {
        std::ofstream out(file, std::ios::binary);
        out << "ZTREG 1\n";
        for (int i = 0; i < kKeys; ++i)
            out << "[Key" << i << "]\nA=1:00\nB=1:00\n";
    }
    // Kept so the loop below can rebuild the valid file with one offending entry appended.
    const std::string content = contentOf(file);
    RegistryHive hive;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(hive.load(file));
    // A scan per key took half a minute here; a linear load takes a fraction of a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // "KEY59999" finds the key written as "Key59999".
    EXPECT_TRUE(hive.findKey(u"KEY59999"));
    // A key added after the load must also be found by a case-insensitive lookup.
    hive.addKey(u"Key7\\Sub");
    EXPECT_TRUE(hive.findKey(u"key7\\sub"));

    // A duplicate key, and a duplicate value name within a key, still make the file damaged.
    for (const char* duplicate : {"[key7]\n", "[KeyX]\nV=1:00\nv=1:00\n"}) {
        // The first entry repeats Key7 in another case; the second adds a key whose two value
        // names differ only in case.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content << duplicate;
        // The same hive object is reused, and load reports failure instead of keeping either copy.
        EXPECT_FALSE(hive.load(file)) << duplicate;
    }
}

TEST(RegistryHiveTest, LivesInTheUserConfigurationFolder)
{
    ScratchRegistryKey scratch;
    // ScratchRegistryKey has just set this variable to its temporary folder, so getenv does not
    // return null here.
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryHive::fileOf(kHkeyCurrentUser),
              std::filesystem::path(config) / "Marun Zelvo Corporation" / "registry" / "HKEY_CURRENT_USER");
    EXPECT_EQ(RegistryHive::fileOf(kHkeyLocalMachine).filename(), "HKEY_LOCAL_MACHINE");
    // A root that has no hive file maps to an empty path.
    EXPECT_TRUE(RegistryHive::fileOf(0x80000003u).empty());

    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", config.c_str(), 1);
    // A relative XDG_CONFIG_HOME is ignored and the folder falls back to .config under HOME, which
    // was pointed at the scratch folder; afterwards HOME is restored here and XDG_CONFIG_HOME by
    // the scratch destructor.
    EXPECT_EQ(RegistryHive::fileOf(kHkeyCurrentUser),
              std::filesystem::path(config) / ".config" / "Marun Zelvo Corporation" / "registry" / "HKEY_CURRENT_USER");
    ::setenv("HOME", home.c_str(), 1);
}

} // namespace

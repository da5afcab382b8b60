#include "Model/Driver/registry_io.h"
#include "Model/Driver/registry_io_file_hive.h"
#include "Model/Driver/tests/registry_scratch_key.h"
#include "Model/DriverInterface/persistence_exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace std::string_literals;

std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RegistryHiveTest, KeepsAnyNameTypeAndBytesAcrossSaveAndLoad)
{
    ScratchRegistryKey scratch;
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    const std::u16string oddKey = u"Software\\[odd]=%!\u00E9\U0001F600 key";
    const std::vector<RegistryHiveValue> values = {
        {u"", 1, {0, 0}},
        {u"=[a]%20!\n\r\t", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"\xD800 lone surrogate", 0x12345678, {}},
    };
    RegistryHive hive;
    ASSERT_TRUE(hive.load(file));
    auto& key = hive.addKey(oddKey);
    key.values = values;
    key.denied = true;
    ASSERT_TRUE(hive.save(file));

    RegistryHive reloaded;
    ASSERT_TRUE(reloaded.load(file));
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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(RegistryHiveTest, DamagedFileFailsEveryOperationAndIsLeftAlone)
{
    ScratchRegistryKey scratch;
    RegistryIO io{Logger("RegistryHiveTest")};
    io.writeRegistryDword(scratch.path(), u"V", 1, kHkeyCurrentUser);
    const auto file = RegistryHive::fileOf(kHkeyCurrentUser);
    const std::string damaged = contentOf(file) + "NoEqualsSign\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    const auto failure = [](const std::function<void()>& operation) {
        try {
            operation();
            return std::string("no failure");
        } catch (const GeneralException& e) {
            return e.toString();
        }
    };
    EXPECT_EQ(failure([&] { io.readRegistryDword(scratch.path(), u"V", kHkeyCurrentUser); }),
              "Exception: Failed to open registry key.");
    EXPECT_EQ(failure([&] { io.writeRegistryDword(scratch.path(), u"V", 2, kHkeyCurrentUser); }),
              "Exception: Failed to open registry key.");
    EXPECT_EQ(contentOf(file), damaged);
}

TEST(RegistryHiveTest, LivesInTheUserConfigurationFolder)
{
    ScratchRegistryKey scratch;
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryHive::fileOf(kHkeyCurrentUser),
              std::filesystem::path(config) / "Marun Zelvo Corporation" / "registry" / "HKEY_CURRENT_USER");
    EXPECT_EQ(RegistryHive::fileOf(kHkeyLocalMachine).filename(), "HKEY_LOCAL_MACHINE");
    EXPECT_TRUE(RegistryHive::fileOf(0x80000003u).empty());

    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", config.c_str(), 1);
    EXPECT_EQ(RegistryHive::fileOf(kHkeyCurrentUser),
              std::filesystem::path(config) / ".config" / "Marun Zelvo Corporation" / "registry" /
                  "HKEY_CURRENT_USER");
    ::setenv("HOME", home.c_str(), 1);
}

} // namespace

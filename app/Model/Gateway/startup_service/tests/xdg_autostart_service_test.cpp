// The desktop's autostart entry that goes with the Run value off Windows.
#include "Model/Gateway/startup_service/xdg_autostart_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Stands in for the Run value; unregistering when not registered throws the same message the
// registry driver gives for a missing value.
struct FakeRunValue : StartupServicetIF {
    bool registered = false;
    void registerStartup() override { registered = true; }
    void unregisterStartup() override
    {
        if (!registered)
            throw std::runtime_error("Delete registry key failed. Error code: 2");
        registered = false;
    }
};

class XdgAutostartServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per seed and test name, cleared first, so runs and tests never share leftovers.
        folder = std::filesystem::temp_directory_path() /
                 ("zt_autostart_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(XdgAutostartServiceTest, ExecLineQuotesThePath)
{
    struct Case {
        std::string path;
        std::string exec;
    };
    // Worked cases of entryText's escaping: a quote, backtick or dollar sign gets two backslashes
    // before it, a backslash becomes four, and 100% becomes 100%%.
    const Case cases[] = {
        {"/opt/zt/Zelvo Tavlo", R"(Exec="/opt/zt/Zelvo Tavlo")"},
        {"/opt/a\"b", R"(Exec="/opt/a\\"b")"},
        {"/opt/$HOME/`x`", R"(Exec="/opt/\\$HOME/\\`x\\`")"},
        {"/opt/back\\slash", R"(Exec="/opt/back\\\\slash")"},
        {"/opt/100%", R"(Exec="/opt/100%%")"},
    };
    for (const Case& c : cases) {
        const std::string text = XdgAutostartService::entryText(c.path);
        EXPECT_NE(text.find("\n" + c.exec + "\n"), std::string::npos) << text;
        // Every entry must start with the group header.
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    }
    // A line break in the path would start a new key line in the entry, so it is refused.
    EXPECT_THROW(XdgAutostartService::entryText("/opt/a\nHidden=true"), std::invalid_argument);
}

TEST_F(XdgAutostartServiceTest, RegisterWritesBothAndUnregisterRemovesBoth)
{
    auto runValue = std::make_unique<FakeRunValue>();
    FakeRunValue* run = runValue.get();
    const auto entry = folder / "autostart" / "zelvo-tavlo.desktop";
    XdgAutostartService service(std::move(runValue), entry, "/opt/zt/Zelvo Tavlo");

    service.registerStartup();
    EXPECT_TRUE(run->registered);
    EXPECT_EQ(read(entry), XdgAutostartService::entryText("/opt/zt/Zelvo Tavlo"));
    // The entry is written to a .partial file and renamed, so none may remain after success.
    EXPECT_FALSE(std::filesystem::exists(entry.string() + ".partial"));

    service.unregisterStartup();
    EXPECT_FALSE(run->registered);
    EXPECT_FALSE(std::filesystem::exists(entry));

    // A missing Run value still fails, after the entry went.
    service.registerStartup();
    // Unregistering the fake by hand makes the next unregister see a missing Run value.
    run->registered = false;
    EXPECT_THROW(service.unregisterStartup(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(XdgAutostartServiceTest, EntryFollowsTheConfigurationFolder)
{
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", "/tmp/zt-config", 1);
    // An absolute XDG_CONFIG_HOME is used as the configuration folder.
    EXPECT_EQ(XdgAutostartService::defaultEntryFile(), "/tmp/zt-config/autostart/zelvo-tavlo.desktop");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative one is ignored in favour of HOME/.config.
    EXPECT_EQ(XdgAutostartService::defaultEntryFile(),
              std::filesystem::path(std::getenv("HOME")) / ".config/autostart/zelvo-tavlo.desktop");
    // The variable is put back, or unset if it was unset, so later tests see the environment as
    // before.
    if (previous)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

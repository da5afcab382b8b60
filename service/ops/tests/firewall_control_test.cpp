#include "firewall/firewall_control.h"
#include "vexautl_operations.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The firewall's configuration in memory; counts writes and profile requests.
struct FirewallState {
    bool firewallOn = false;
    bool exceptionsNotAllowed = false;
    std::map<std::wstring, std::pair<std::wstring, bool>> apps; // path -> name, enabled
    int writes = 0;
    int profileRequests = 0;
    HRESULT profileResult = S_OK;
    HRESULT readResult = S_OK;
    HRESULT writeResult = S_OK;
};

class FakeApp : public FirewallApplication {
public:
    FakeApp(FirewallState& state, std::wstring path) : m_state(state), m_path(std::move(path)) {}
    HRESULT GetEnabled(bool& enabled) override
    {
        enabled = m_state.apps.at(m_path).second;
        return S_OK;
    }
    HRESULT SetEnabled(bool enabled) override
    {
        ++m_state.writes;
        m_state.apps.at(m_path).second = enabled;
        return m_state.writeResult;
    }

private:
    FirewallState& m_state;
    std::wstring m_path;
};

class FakeApps : public FirewallApplications {
public:
    explicit FakeApps(FirewallState& state) : m_state(state) {}
    HRESULT Item(const std::wstring& path, std::unique_ptr<FirewallApplication>& entry) override
    {
        if (m_state.apps.count(path) == 0) {
            return kNotFound;
        }
        entry = std::make_unique<FakeApp>(m_state, path);
        return S_OK;
    }
    HRESULT Add(const std::wstring& path, const std::wstring& name) override
    {
        ++m_state.writes;
        m_state.apps[path] = {name, true};
        return m_state.writeResult;
    }
    HRESULT Remove(const std::wstring& path) override
    {
        ++m_state.writes;
        return m_state.apps.erase(path) != 0 ? S_OK : kNotFound;
    }

private:
    FirewallState& m_state;
};

class FakeProfile : public FirewallProfile {
public:
    explicit FakeProfile(FirewallState& state) : m_state(state) {}
    HRESULT GetFirewallEnabled(bool& enabled) override
    {
        enabled = m_state.firewallOn;
        return m_state.readResult;
    }
    HRESULT SetFirewallEnabled(bool enabled) override
    {
        ++m_state.writes;
        m_state.firewallOn = enabled;
        return m_state.writeResult;
    }
    HRESULT SetExceptionsNotAllowed(bool notAllowed) override
    {
        ++m_state.writes;
        m_state.exceptionsNotAllowed = notAllowed;
        return m_state.writeResult;
    }
    HRESULT Applications(std::unique_ptr<FirewallApplications>& applications) override
    {
        applications = std::make_unique<FakeApps>(m_state);
        return S_OK;
    }

private:
    FirewallState& m_state;
};

class FakePolicy : public FirewallPolicy {
public:
    explicit FakePolicy(FirewallState& state) : m_state(state) {}
    HRESULT CurrentProfile(std::unique_ptr<FirewallProfile>& profile) override
    {
        ++m_state.profileRequests;
        if (FAILED(m_state.profileResult)) {
            return m_state.profileResult;
        }
        profile = std::make_unique<FakeProfile>(m_state);
        return S_OK;
    }

private:
    FirewallState& m_state;
};

class FirewallTest : public testing::Test {
protected:
    FirewallState state;
    CFirewallControl firewall{std::make_unique<FakePolicy>(state)};
    long out = -5;
};

TEST_F(FirewallTest, SwitchIsWrittenOnlyWhenItDiffers)
{
    state.firewallOn = true;
    EXPECT_EQ(vexautl::FWOn(firewall, 1, &out), S_OK);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(state.writes, 0);

    EXPECT_EQ(vexautl::FWOn(firewall, 0, &out), S_OK);
    EXPECT_FALSE(state.firewallOn);
    EXPECT_EQ(state.writes, 1);

    state.readResult = E_ACCESSDENIED;
    EXPECT_EQ(vexautl::FWOn(firewall, 1, &out), E_ACCESSDENIED);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(state.writes, 1);
}

TEST_F(FirewallTest, OutIsOneOnlyForExactlySOk)
{
    state.writeResult = S_FALSE;
    EXPECT_EQ(vexautl::FWOn(firewall, 1, &out), S_FALSE);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(vexautl::FWExceptionsNotAllow(firewall, 1, &out), S_FALSE);
    EXPECT_EQ(out, 0);
}

TEST_F(FirewallTest, ExceptionsSwitchIsAlwaysWritten)
{
    state.exceptionsNotAllowed = true;
    EXPECT_EQ(vexautl::FWExceptionsNotAllow(firewall, 7, &out), S_OK);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(state.writes, 1);
    EXPECT_TRUE(state.exceptionsNotAllowed);
}

TEST_F(FirewallTest, AddingAnEnabledAppChangesNothingAndADisabledOneIsAddedAgain)
{
    state.apps[L"C:\\P\\a.exe"] = {L"A", true};
    EXPECT_EQ(vexautl::FWApp(firewall, L"C:\\P\\a.exe", L"A2", 1, &out), S_OK);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(state.writes, 0);

    state.apps[L"C:\\P\\a.exe"].second = false;
    EXPECT_EQ(vexautl::FWApp(firewall, L"C:\\P\\a.exe", L"A2", 1, &out), S_OK);
    EXPECT_EQ(state.apps[L"C:\\P\\a.exe"], std::make_pair(std::wstring(L"A2"), true));
    EXPECT_EQ(state.writes, 1);

    EXPECT_EQ(vexautl::FWApp(firewall, L"C:\\P\\new.exe", L"New", 1, &out), S_OK);
    EXPECT_TRUE(state.apps.count(L"C:\\P\\new.exe"));
}

TEST_F(FirewallTest, RemovingOrEnablingAnUnknownAppReturnsTheCollectionsFailure)
{
    EXPECT_EQ(vexautl::FWApp(firewall, L"C:\\none.exe", L"", 0, &out), kNotFound);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(vexautl::FWAppEnable(firewall, L"C:\\none.exe", 1, &out), kNotFound);
    EXPECT_EQ(out, 0);

    state.apps[L"C:\\a.exe"] = {L"A", true};
    EXPECT_EQ(vexautl::FWAppEnable(firewall, L"C:\\a.exe", 0, &out), S_OK);
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(state.apps[L"C:\\a.exe"].second);
    EXPECT_EQ(vexautl::FWApp(firewall, L"C:\\a.exe", L"", 0, &out), S_OK);
    EXPECT_TRUE(state.apps.empty());
}

TEST_F(FirewallTest, EmptyPathOrNameIsOutOfMemoryAndAddsNothing)
{
    EXPECT_EQ(vexautl::FWApp(firewall, L"", L"Name", 1, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(vexautl::FWApp(firewall, L"C:\\a.exe", L"", 1, &out), E_OUTOFMEMORY);
    EXPECT_EQ(vexautl::FWApp(firewall, L"", L"", 0, &out), E_OUTOFMEMORY);
    EXPECT_EQ(vexautl::FWAppEnable(firewall, L"", 1, &out), E_OUTOFMEMORY);
    EXPECT_TRUE(state.apps.empty());
    EXPECT_EQ(state.writes, 0);
}

TEST_F(FirewallTest, ProfileIsKeptAndAFailedAttemptIsRetried)
{
    state.profileResult = HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(vexautl::FWOn(firewall, 1, &out), HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_EQ(out, 0);
    state.profileResult = S_OK;
    EXPECT_EQ(vexautl::FWOn(firewall, 1, &out), S_OK);
    EXPECT_EQ(vexautl::FWExceptionsNotAllow(firewall, 0, &out), S_OK);
    EXPECT_EQ(state.profileRequests, 2);
}

} // namespace

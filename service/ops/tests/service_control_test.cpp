/*
 * Tests CServiceControl over a scripted service control manager. FakeScm holds FakeService records
 * by name, hands out FakeConnection objects, and opens FakeHandle views that log every start or
 * stop request in order. Each handle replays its service's afterRequest list, one state per
 * QueryState call, so a test sets the states a polling loop will see. The injected sleep function
 * only adds up the milliseconds, so waits are checked without real delay.
 */
#include "scm/service_control.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A service control manager with scripted services; records every request in order.
struct FakeService {
    DWORD type = SERVICE_WIN32_OWN_PROCESS;
    DWORD state = SERVICE_STOPPED;
    bool refuseRequest = false;
    // States the queries see after a start or stop request, the last one repeating.
    std::vector<DWORD> afterRequest;
    // Empty by default. nullopt stands for a dependent list that could not be read, which the
    // control must skip.
    std::optional<std::vector<std::string>> inactiveDependents = std::vector<std::string>{};
    std::optional<std::vector<std::string>> activeDependents = std::vector<std::string>{};
};

class FakeScm : public ServiceManager {
public:
    std::map<std::string, FakeService> services;
    std::vector<std::string> requests;
    bool refuseConnect = false;
    bool failEnumeration = false;

    std::unique_ptr<ScmConnection> Connect() override;
};

class FakeHandle : public ScmService {
public:
    FakeHandle(FakeScm& scm, std::string name) : m_scm(scm), m_name(std::move(name)) {}

    std::optional<std::vector<std::string>> Dependents(DWORD state) override
    {
        // SERVICE_ACTIVE selects the running dependents that a stop works on. Any other state
        // selects the stopped ones that a start works on.
        return state == SERVICE_ACTIVE ? Service().activeDependents : Service().inactiveDependents;
    }
    bool Start() override { return Request("start"); }
    bool Stop() override { return Request("stop"); }
    std::optional<DWORD> QueryState() override
    {
        auto& queue = Service().afterRequest;
        // Once the queue runs out, state keeps its last value, because each poll writes it back.
        // For example, {START_PENDING, RUNNING} answers pending, then running from then on.
        if (m_polls < queue.size()) {
            Service().state = queue[m_polls];
        }
        ++m_polls;
        return Service().state;
    }

private:
    // at() throws if the service is no longer in the map.
    FakeService& Service() { return m_scm.services.at(m_name); }
    bool Request(const char* what)
    {
        m_scm.requests.push_back(std::string(what) + " " + m_name);
        // The request is logged even when it is refused.
        return !Service().refuseRequest;
    }

    FakeScm& m_scm;
    std::string m_name;
    size_t m_polls = 0;
};

class FakeConnection : public ScmConnection {
public:
    explicit FakeConnection(FakeScm& scm) : m_scm(scm) {}
    std::unique_ptr<ScmService> OpenService(const std::string& name) override
    {
        for (const auto& [key, service] : m_scm.services) {
            // Lookup ignores case but hands the handle the stored spelling, so requests are logged
            // under that spelling.
            if (_stricmp(key.c_str(), name.c_str()) == 0) {
                return std::make_unique<FakeHandle>(m_scm, key);
            }
        }
        return nullptr;
    }
    std::optional<std::vector<std::string>> ActiveServiceNames(DWORD types) override
    {
        if (m_scm.failEnumeration) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const auto& [key, service] : m_scm.services) {
            // Pending states count as active. Only SERVICE_STOPPED is left out, and only services
            // whose type shares a bit with types are listed.
            if ((service.type & types) != 0 && service.state != SERVICE_STOPPED) {
                names.push_back(key);
            }
        }
        return names;
    }

private:
    FakeScm& m_scm;
};

std::unique_ptr<ScmConnection> FakeScm::Connect()
{
    return refuseConnect ? nullptr : std::make_unique<FakeConnection>(*this);
}

class ServiceControlTest : public testing::Test {
protected:
    FakeScm scm;
    DWORD slept = 0;
    // Every sleep the control asks for is added to slept instead of being waited out.
    CServiceControl control{scm, [this](DWORD ms) { slept += ms; }};
};

TEST_F(ServiceControlTest, StartAnswersWhatTheServiceEndsIn)
{
    struct Case {
        const char* what;
        bool refuse;
        std::vector<DWORD> states;
        long expected;
        DWORD expectedSleep;
    };
    // Each pending poll costs one 500 ms sleep: two pending polls give 1000 and one gives 500. A
    // refused request is taken as done, with no polling. A service pending for ever sleeps the
    // full kPendingBound, then answers 0.
    const Case cases[] = {
        {"runs after two polls", false, {SERVICE_START_PENDING, SERVICE_START_PENDING, SERVICE_RUNNING}, 1, 1000},
        {"runs at once", false, {SERVICE_RUNNING}, 1, 0},
        {"refused (already running or disabled)", true, {}, 1, 0},
        {"stops again while starting", false, {SERVICE_START_PENDING, SERVICE_STOPPED}, 0, 500},
        {"stays pending until the bound", false, {SERVICE_START_PENDING}, 0, CServiceControl::kPendingBound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slept = 0;
        // The service is rebuilt on each pass so the refusal flag and queue start fresh.
        scm.services["Spooler"] = FakeService{};
        scm.services["Spooler"].refuseRequest = c.refuse;
        scm.services["Spooler"].afterRequest = c.states;
        // The lowercase name reaches "Spooler" through the case-insensitive open.
        EXPECT_EQ(control.Start("spooler", 0), c.expected);
        EXPECT_EQ(slept, c.expectedSleep);
    }
}

TEST_F(ServiceControlTest, StopAnswersWhatTheServiceEndsIn)
{
    scm.services["Svc"].afterRequest = {SERVICE_STOP_PENDING, SERVICE_STOPPED};
    EXPECT_EQ(control.Stop("Svc", 0), 1);
    scm.services["Svc"].refuseRequest = true;
    EXPECT_EQ(control.Stop("Svc", 0), 1) << "a stop that the service refuses counts as done";
    scm.services["Svc"].refuseRequest = false;
    scm.services["Svc"].afterRequest = {SERVICE_STOP_PENDING, SERVICE_RUNNING};
    // A stop that ends back in RUNNING answers 0.
    EXPECT_EQ(control.Stop("Svc", 0), 0);
}

TEST_F(ServiceControlTest, MissingServiceOrManagerAnswersZero)
{
    // An unknown service answers 0. With the connection refused, nothing is requested at all.
    EXPECT_EQ(control.Start("Nothing", 0), 0);
    EXPECT_EQ(control.Stop("Nothing", 1), 0);
    scm.services["Svc"].afterRequest = {SERVICE_RUNNING};
    scm.refuseConnect = true;
    EXPECT_EQ(control.Start("Svc", 0), 0);
    EXPECT_EQ(control.IsActiveWin32("Svc"), 0);
    EXPECT_TRUE(scm.requests.empty());
}

TEST_F(ServiceControlTest, DependentsOnlyWithFlagOne)
{
    scm.services["Base"].afterRequest = {SERVICE_RUNNING};
    scm.services["Base"].inactiveDependents = std::vector<std::string>{"DepA", "DepB"};
    scm.services["DepA"].afterRequest = {SERVICE_RUNNING};
    scm.services["DepB"].afterRequest = {SERVICE_RUNNING};

    // Flag 2 touches no dependents; only flag 1 does.
    EXPECT_EQ(control.Start("Base", 2), 1);
    EXPECT_EQ(scm.requests, (std::vector<std::string>{"start Base"}));

    scm.requests.clear();
    EXPECT_EQ(control.Start("Base", 1), 1);
    // Dependents are started before the base, in reverse of the listed order.
    EXPECT_EQ(scm.requests, (std::vector<std::string>{"start DepB", "start DepA", "start Base"}))
        << "stopped dependents start first, from the last listed to the first";

    scm.requests.clear();
    scm.services["Base"].activeDependents = std::vector<std::string>{"DepA", "DepB"};
    scm.services["Base"].afterRequest = {SERVICE_STOPPED};
    EXPECT_EQ(control.Stop("Base", 1), 1);
    // Stopping goes through the running dependents in listed order, then stops the base.
    EXPECT_EQ(scm.requests, (std::vector<std::string>{"stop DepA", "stop DepB", "stop Base"}));
}

TEST_F(ServiceControlTest, DependentListThatDoesNotFitIsSkipped)
{
    scm.services["Base"].afterRequest = {SERVICE_RUNNING};
    // A dependent list that could not be read is skipped, and the base alone is started.
    scm.services["Base"].inactiveDependents = std::nullopt;
    EXPECT_EQ(control.Start("Base", 1), 1);
    EXPECT_EQ(scm.requests, (std::vector<std::string>{"start Base"}));
}

TEST_F(ServiceControlTest, ActiveQueriesLookInTheirOwnGroupWithoutCase)
{
    const auto add = [this](const char* name, DWORD type, DWORD state) {
        scm.services[name].type = type;
        scm.services[name].state = state;
    };
    add("RpcSs", SERVICE_WIN32_SHARE_PROCESS, SERVICE_RUNNING);
    add("Tcpip", SERVICE_KERNEL_DRIVER, SERVICE_RUNNING);
    add("Idle", SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED);

    // Each query only looks at services of its own type group and matches names without regard to
    // case. A stopped service is not active, and failed enumeration answers 0.
    EXPECT_EQ(control.IsActiveWin32("rpcss"), 1);
    EXPECT_EQ(control.IsActiveDriver("rpcss"), 0);
    EXPECT_EQ(control.IsActiveWin32("TCPIP"), 0);
    EXPECT_EQ(control.IsActiveDriver("TCPIP"), 1);
    EXPECT_EQ(control.IsActiveWin32("Idle"), 0);
    scm.failEnumeration = true;
    EXPECT_EQ(control.IsActiveWin32("RpcSs"), 0);
}

} // namespace

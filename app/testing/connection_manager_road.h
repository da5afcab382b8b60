#pragma once

#include "Model/Driver/tcp_client_driver.h"
#include "Model/Gateway/projector_control_gateway.h"
#include "Model/UseCase/connection_code_limit_usecase.h"
#include "Model/UseCase/connection_code_matching.h"
#include "Model/UseCase/connection_history_usecase.h"
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "UI/ViewModel/connection_manager.h"
#include "Utility/async_event.h"
#include "Utility/service_locator.h"
#include "projector_control_simulator.h"
#include "testing/engine_use_case.h"
#include "testing/fake_analytics.h"
#include "testing/fake_app_option.h"
#include "testing/fake_persistence_service.h"
#include "testing/fake_support_directory_io.h"
#include "testing/manual_clock.h"
#include "testing/scripted_connection_dialogs.h"
#include "testing/simulated_engine.h"
#include "wait_for_task.h"

#include <QCoroTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace connection_road {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

inline const QString kSuffix = QStringLiteral("zvt");

inline QString codeOf(const std::string& name)
{
    return generateConnectionCode(QString::fromStdString(name), QStringLiteral("00012"), false, kSuffix);
}

// The receive run as the manager sees it, without a projector behind it. Like the real one,
// its preparation suspends, an end request ends the run it was made for, and its loop runs
// until that run is ended, so a road that never ends it never finishes.
class FakeReceiveRun : public GetTwx2UseCaseIF {
public:
    QCoro::Task<> init(QString ipAddr) override
    {
        addresses.append(ipAddr);
        _runEnded = std::make_shared<AsyncEvent>();
        // Like the settings read of the real one: a turn of the event loop.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    void registerCallbacks(GetTwx2Callbacks) override {}
    // Records the projector's address as the manager hands it over, whatever network it was found on.
    QCoro::Task<> startFileReceive(QString ipAddress, bool, GetTwx2Callbacks, BackgroundTasks& tasks) override
    {
        co_await init(std::move(ipAddress));
        tasks.start(startPolling(), "The receive run");
    }
    QCoro::Task<> startPolling() override
    {
        const auto ended = _runEnded;
        if (!ended || ended->isSet())
            co_return;
        polling = true;
        co_await ended->wait();
    }
    void endPolling() override
    {
        ++endPollings;
        polling = false;
        if (_runEnded)
            _runEnded->set();
    }
    QCoro::Task<> waitUntilEnd(bool force) override
    {
        waits.append(force);
        if (force)
            endPolling();
        if (const auto ended = _runEnded)
            co_await ended->wait();
    }
    QCoro::Task<bool> setFolderPath(QString) override { co_return false; }

    QStringList addresses;
    bool polling = false;
    int endPollings = 0;
    QList<bool> waits;

private:
    // The end of the run of the last init.
    std::shared_ptr<AsyncEvent> _runEnded;
};

// The connection manager over the stand-in engine library, the real history list over an
// in-memory file, the screens as a script and time on a clock the test moves.
class ConnectionManagerRoad {
public:
    void setUp()
    {
        ASSERT_TRUE(engine.isValid());
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        appOption->option.isShowHistory = true;
        analytics = std::make_shared<GoogleAnalyticsManager>([this] {
            auto d = fakeAnalyticsDependencies(analyticsUseCase);
            d.satisfactionSurveyDialogUsecase = std::make_shared<SatisfactionSurveyDialogUsecase>(
                std::make_unique<FakePersistenceService>(settings), Logger("test"));
            d.projectorControlGateway = std::make_shared<ProjectorControlGateway>(
                [] { return std::make_unique<TcpClientDriver>(); }, control.port(), 300ms);
            d.now = [this] { return clock->now(); };
            return d;
        });
        waitForTask(analytics->initialize());
    }

    void tearDown()
    {
        if (manager) {
            drive(manager->dispose());
            for (const auto& entry : engine.journal())
                if (entry.contains("problem"))
                    ADD_FAILURE() << "engine problem: " << entry.dump();
        }
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
    }

    ConnectionManager::Dependencies dependencies()
    {
        ConnectionManager::Dependencies d;
        d.states = {std::make_shared<ConnectionStateNotifier>(),
                    std::make_shared<ConnectionMethodStateNotifier>(),
                    std::make_shared<ConnectionStandbyStateNotifier>(),
                    std::make_shared<DisconnectButtonStateNotifier>(),
                    std::make_shared<ConnectionSharingNotifier>(),
                    std::make_shared<VisiblePjHistoryNotifier>(),
                    codeLimit,
                    std::make_shared<FileReceiveStateNotifier>(),
                    std::make_shared<FolderImageStateController>()};
        d.createVexaUtilsUseCase =
            [this](std::function<void()> onSuspendOS) -> std::shared_ptr<VexaUtilsUseCaseInterface> {
            if (engineMissing)
                throw std::runtime_error("KRV_ENGN cannot be opened");
            return std::make_shared<VexaUtilsUseCase>(engineUseCaseDependencies(ssidFile, restriction, appOption),
                                                      std::move(onSuspendOS), Logger("use-case"));
        };
        d.createConnectionHistoryListManager = [this]() -> QCoro::Task<std::shared_ptr<ConnectionHistoryListManager>> {
            auto lists = std::make_shared<ConnectionHistoryListManager>(ConnectionHistoryListManager::Dependencies{
                list, appOption, analytics, clock, [this] {
                    return ConnectionHistoryUseCase::create(
                        [this](const Logger&) { return std::make_unique<FakeSupportDirectoryIO>(historyFile); });
                }});
            co_await lists->init();
            co_return lists;
        };
        d.appOptionUseCase = appOption;
        d.googleAnalyticsManager = analytics;
        d.getTwx2Usecase = receiveRun;
        d.clock = clock;
        return d;
    }

    // Builds the manager over the scenario and runs its start-up; answers what the start-up
    // asked of the script. The screens are the script unless a port of their own is given.
    QStringList start(const Json& scenario, std::shared_ptr<ConnectionDialogs> screens = nullptr)
    {
        engine.writeScenario(scenario);
        manager = std::make_unique<ConnectionManager>(screens ? screens : dialogs, dependencies(), Logger("manager"));
        drive(manager->connectionManagerInitialize());
        drive(manager->initialize());
        return dialogs->take();
    }

    // Runs a task to its end, moving the clock on while it waits.
    template <class T>
    T drive(QCoro::Task<T>&& task)
    {
        std::optional<testing_detail::Outcome<T>> outcome;
        auto runner = [](QCoro::Task<T> t, std::optional<testing_detail::Outcome<T>>& out) -> QCoro::Task<> {
            out = co_await testing_detail::capture(std::move(t));
        }(std::move(task), outcome);
        EXPECT_TRUE(clock->advanceUntil([&] { return outcome.has_value(); }, 100ms, 10min)) << "task never ended";
        if (outcome && outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*outcome->value);
    }

    // Engine events come in real time; the limit in clock time is generous for that reason.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10min)
    {
        return clock->advanceUntil(done, 100ms, limit);
    }

    const ConnectionManager::States& states() const { return manager->states(); }
    Case state() const { return states().connectionState->state()->kind(); }
    QString message() const { return states().connectionState->state()->message(); }
    int count(const std::string& call) const { return static_cast<int>(engine.entriesOf(call).size()); }
    const ManagedConnectionInfo& firstRow() const { return list->rows().first(); }

    // When each connection state was first published, on the test's clock.
    std::shared_ptr<QMap<Case, QDateTime>> recordStateTimes()
    {
        auto times = std::make_shared<QMap<Case, QDateTime>>();
        subscriptions.push_back(
            states().connectionState->addListener([this, times](const auto&, const ConnectionState::Ptr& next) {
                if (!times->contains(next->kind()))
                    times->insert(next->kind(), clock->now());
            }));
        return times;
    }

    // Connects by code to the one projector of a plain scenario and waits for the Disconnect button.
    void connectByCode(const std::string& name)
    {
        drive(manager->startConnectionCodeSearch(codeOf(name)));
        ASSERT_TRUE(until([&] { return state() == Case::connected && states().disconnectButton->state()->enable; }));
    }

    SimulatedEngine engine;
    ProjectorControlSimulator control{QStringLiteral("W23XA00012")};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedConnectionDialogs> dialogs = std::make_shared<ScriptedConnectionDialogs>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<ConnectionCodeLimitNotifier> codeLimit =
        std::make_shared<ConnectionCodeLimitNotifier>(std::make_shared<ConnectionCodeLimitUsecase>(
            std::make_unique<FakePersistenceService>(settings), Logger("test")));
    std::shared_ptr<FakeAppOption> appOption = std::make_shared<FakeAppOption>();
    std::shared_ptr<FakeAnalyticsUseCase> analyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    std::shared_ptr<ManagedConnectionInfoListState> list = std::make_shared<ManagedConnectionInfoListState>();
    std::shared_ptr<FakeFileState> historyFile = std::make_shared<FakeFileState>();
    std::shared_ptr<FakeFileState> ssidFile = std::make_shared<FakeFileState>();
    std::shared_ptr<FakeConnectionRestriction> restriction = std::make_shared<FakeConnectionRestriction>();
    std::shared_ptr<GetTwx2UseCaseIF> receiveRun = std::make_shared<FakeReceiveRun>();
    bool engineMissing = false;
    std::unique_ptr<ConnectionManager> manager;
    // Listeners a test adds for its whole run.
    std::vector<Subscription> subscriptions;

    FakeReceiveRun& fakeRun() { return static_cast<FakeReceiveRun&>(*receiveRun); }
};

} // namespace connection_road

using connection_road::codeOf;
using connection_road::ConnectionManagerRoad;
using connection_road::FakeReceiveRun;

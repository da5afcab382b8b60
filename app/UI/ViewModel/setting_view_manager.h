#pragma once

#include "Entity/app_option.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/startup_usecase_if.h"
#include "UI/State/connection_state.h"
#include "UI/State/state_notifier.h"
#include "UI/State/visible_pj_history_notifier.h"
#include "Utility/background_tasks.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class GoogleAnalyticsManager;

// The settings screen: the options on screen, changed freely and stored and applied only
// when the screen is left by one of its ways out.
class SettingViewManager {
public:
    // The history list of the main view, as the screen needs it.
    struct HistoryList {
        // Loads the stored history again (rows only while the option is on).
        std::function<QCoro::Task<>()> reload;
        // Entries in the stored history.
        std::function<int()> storedLength;
        // Empties the rows; the history file stays.
        std::function<void()> clear;
    };

    struct Dependencies {
        std::shared_ptr<AppOptionUseCaseIF> options;
        std::shared_ptr<GoogleAnalyticsManager> analytics;
        std::shared_ptr<ConnectionStateNotifier> connectionState;
        std::shared_ptr<VisiblePjHistoryNotifier> visibleHistory;
        std::function<QCoro::Task<HistoryList>()> historyList;
        // The running connection's band.
        std::function<void(BandwidthControl)> setBandwidthControl;
        // The tray follows keep-running and history.
        std::function<void(bool)> updateResidentOption;
        std::function<void(bool)> updateHistoryOption;
        std::shared_ptr<StartupUsecaseIF> startup;
        // Outlive the screen; the storing that leaving starts runs there.
        std::shared_ptr<BackgroundTasks> lastingTasks;
    };

    enum class Exit { back, saveLocation, versionInfo };

    // The choices of the bandwidth list, in order.
    static const QList<BandwidthControl> kBandwidthChoices;

    explicit SettingViewManager(Dependencies dependencies);

    // The values on screen.
    StateNotifier<AppOption>& values() { return _values; }
    // The four switches and the save-location row act only while no connection is under way.
    bool isIdle() const;
    const std::shared_ptr<ConnectionStateNotifier>& connectionState() const { return _deps.connectionState; }
    static bool isIdle(ConnectionState::Case state);

    QCoro::Task<AppOption> getAppOption();
    // Loads the stored options onto the screen.
    QCoro::Task<> load();
    // Starts the load in this manager's tasks.
    void startLoad();
    // Awaits the load still running; the screen's owner awaits it before letting this manager go.
    QCoro::Task<> dispose();
    void setValues(AppOption values);

    // Starts storing and applying the screen's values, and reports the way out. The storing
    // runs on after the screen has gone, over copies of what it needs.
    void leave(Exit exit);
    // The storing and applying that leaving starts; confirmSetting holds deps while its steps
    // read them.
    static QCoro::Task<> confirmSetting(Dependencies deps, AppOption values);

private:
    static QCoro::Task<> changeShowHistory(const Dependencies& deps);
    static QCoro::Task<> changeBandwidthControl(const Dependencies& deps);
    static QCoro::Task<> changeUsageSurveyEnabled(const Dependencies& deps);

    Dependencies _deps;
    StateNotifier<AppOption> _values;
    BackgroundTasks _tasks{Logger("SettingView")};
};

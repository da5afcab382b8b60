/*
 * Keeps the settings screen's values apart from the stored options until the screen is left. leave
 * then starts confirmSetting in lastingTasks, which stores the values and applies what follows
 * from them in order: the history list, the running connection's band, analytics collection, the
 * tray's two options and the startup entry.
 */
#include "UI/ViewModel/setting_view_manager.h"

#include "UI/ViewModel/google_analytics_manager.h"

using Case = ConnectionState::Case;

const QList<BandwidthControl> SettingViewManager::kBandwidthChoices{
    BandwidthControl::noControl, BandwidthControl::mbps2,  BandwidthControl::mbps4,
    BandwidthControl::mbps7,     BandwidthControl::mbps15, BandwidthControl::mbps25,
};

SettingViewManager::SettingViewManager(Dependencies dependencies) : _deps(std::move(dependencies)) {}

// True for the five states with no connection under way or held: the three error states, canceled
// and disconnected.
bool SettingViewManager::isIdle(Case state)
{
    switch (state) {
    case Case::wifiChangeError:
    case Case::connectionCodeError:
    case Case::connectionError:
    case Case::canceled:
    case Case::disconnected: return true;
    default: return false;
    }
}

bool SettingViewManager::isIdle() const
{
    return isIdle(_deps.connectionState->state()->kind());
}

QCoro::Task<AppOption> SettingViewManager::getAppOption()
{
    const AppOption option = co_await _deps.options->getAppOption();
    co_return option;
}

QCoro::Task<> SettingViewManager::load()
{
    const AppOption stored = co_await getAppOption();
    _values.setState(stored);
}

void SettingViewManager::startLoad()
{
    _tasks.start(load(), "load the settings");
}

QCoro::Task<> SettingViewManager::dispose()
{
    co_await _tasks.waitForAll();
}

// Only changes what the screen shows; nothing is stored before leave.
void SettingViewManager::setValues(AppOption values)
{
    _values.setState(values);
}

void SettingViewManager::leave(Exit exit)
{
    // The screen's own events go out under the consent the user had on it; storing may then
    // switch analytics collection.
    switch (exit) {
    case Exit::back:
        _deps.analytics->sendScreenView(QStringLiteral("Main"));
        _deps.analytics->sendScreenShareOptionEvent(_values.state().isConnectAndProjection);
        break;
    case Exit::saveLocation: _deps.analytics->sendScreenView(QStringLiteral("SettingSaveLocation")); break;
    case Exit::versionInfo:
        _deps.analytics->sendScreenView(QStringLiteral("SettingVersionInfo"));
        _deps.analytics->sendOpenVersionInfoEvent();
        break;
    }
    // Copies of _deps and the values go into the task, so it needs nothing from this manager once
    // started.
    _deps.lastingTasks->start(confirmSetting(_deps, _values.state()), "store the settings");
}

QCoro::Task<> SettingViewManager::confirmSetting(Dependencies deps, AppOption values)
{
    // Storing comes first, because each later step reads the options back from the use case rather
    // than from values.
    co_await deps.options->setAppOption(values);
    co_await changeShowHistory(deps);
    co_await changeBandwidthControl(deps);
    co_await changeUsageSurveyEnabled(deps);
    // Read once more after the changes, so the tray and the startup entry follow what was stored.
    const AppOption option = co_await deps.options->getAppOption();
    deps.updateResidentOption(option.isResidentApp);
    deps.updateHistoryOption(option.isShowHistory);
    co_await deps.startup->updateStartup(option.isResidentApp);
}

QCoro::Task<> SettingViewManager::changeShowHistory(const Dependencies& deps)
{
    // While a connection is under way its events keep the list.
    switch (deps.connectionState->state()->kind()) {
    case Case::canceling:
    case Case::connected:
    case Case::connecting:
    case Case::disconnecting: co_return;
    default: break;
    }
    const AppOption option = co_await deps.options->getAppOption();
    const HistoryList list = co_await deps.historyList();
    const bool shown = deps.visibleHistory->state();
    // Turning history on reloads it, but shows the list only when the stored history has at least
    // one entry. Turning it off hides the list and empties its rows. When the option and the
    // visibility already agree, nothing happens.
    if (option.isShowHistory && !shown) {
        co_await list.reload();
        if (list.storedLength() > 0)
            deps.visibleHistory->show();
    } else if (!option.isShowHistory && shown) {
        deps.visibleHistory->hide();
        list.clear();
    }
}

QCoro::Task<> SettingViewManager::changeBandwidthControl(const Dependencies& deps)
{
    // The band is pushed only to a connection in the connected state; in any other state only the
    // stored value changes.
    if (deps.connectionState->state()->kind() != Case::connected)
        co_return;
    const AppOption option = co_await deps.options->getAppOption();
    deps.setBandwidthControl(option.projectionBand);
}

QCoro::Task<> SettingViewManager::changeUsageSurveyEnabled(const Dependencies& deps)
{
    const AppOption option = co_await deps.options->getAppOption();
    deps.analytics->setAnalyticsCollectionEnabled(option.isUsageSurvey);
}

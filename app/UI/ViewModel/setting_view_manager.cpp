#include "UI/ViewModel/setting_view_manager.h"

#include "UI/ViewModel/google_analytics_manager.h"

using Case = ConnectionState::Case;

namespace {

QCoro::Task<> confirmKeepingAlive(std::shared_ptr<SettingViewManager> manager)
{
    auto task = manager->confirmSetting();
    co_await std::move(task);
}

} // namespace

const QList<BandwidthControl> SettingViewManager::kBandwidthChoices {
    BandwidthControl::noControl, BandwidthControl::mbps2,  BandwidthControl::mbps4,
    BandwidthControl::mbps7,     BandwidthControl::mbps15, BandwidthControl::mbps25,
};

SettingViewManager::SettingViewManager(Dependencies dependencies) : _deps(std::move(dependencies)) {}

bool SettingViewManager::isIdle(Case state)
{
    switch (state) {
    case Case::wifiChangeError:
    case Case::connectionCodeError:
    case Case::connectionError:
    case Case::canceled:
    case Case::disconnected:
        return true;
    default:
        return false;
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
    case Exit::saveLocation:
        _deps.analytics->sendScreenView(QStringLiteral("SettingSaveLocation"));
        break;
    case Exit::versionInfo:
        _deps.analytics->sendScreenView(QStringLiteral("SettingVersionInfo"));
        _deps.analytics->sendOpenVersionInfoEvent();
        break;
    }
    _tasks.start(confirmKeepingAlive(shared_from_this()), "store the settings");
}

QCoro::Task<> SettingViewManager::confirmSetting()
{
    co_await _deps.options->setAppOption(_values.state());
    co_await changeShowHistory();
    co_await changeBandwidthControl();
    co_await changeUsageSurveyEnabled();
    const AppOption option = co_await getAppOption();
    _deps.updateResidentOption(option.isResidentApp);
    _deps.updateHistoryOption(option.isShowHistory);
    co_await _deps.startup->updateStartup(option.isResidentApp);
}

QCoro::Task<> SettingViewManager::changeShowHistory()
{
    // While a connection is under way its events keep the list.
    switch (_deps.connectionState->state()->kind()) {
    case Case::canceling:
    case Case::connected:
    case Case::connecting:
    case Case::disconnecting:
        co_return;
    default:
        break;
    }
    const AppOption option = co_await getAppOption();
    const HistoryList list = co_await _deps.historyList();
    const bool shown = _deps.visibleHistory->state();
    if (option.isShowHistory && !shown) {
        co_await list.reload();
        if (list.storedLength() > 0)
            _deps.visibleHistory->show();
    } else if (!option.isShowHistory && shown) {
        _deps.visibleHistory->hide();
        list.clear();
    }
}

QCoro::Task<> SettingViewManager::changeBandwidthControl()
{
    if (_deps.connectionState->state()->kind() != Case::connected)
        co_return;
    const AppOption option = co_await getAppOption();
    _deps.setBandwidthControl(option.projectionBand);
}

QCoro::Task<> SettingViewManager::changeUsageSurveyEnabled()
{
    const AppOption option = co_await getAppOption();
    _deps.analytics->setAnalyticsCollectionEnabled(option.isUsageSurvey);
}

QCoro::Task<> SettingViewManager::waitForPending()
{
    co_await _tasks.waitForAll();
}

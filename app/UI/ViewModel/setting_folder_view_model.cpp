#include "UI/ViewModel/setting_folder_view_model.h"

#include "UI/ViewModel/google_analytics_manager.h"

namespace {

// The view model is held until the save ends.
QCoro::Task<> saveKeepingAlive([[maybe_unused]] std::shared_ptr<SettingFolderViewModel> viewModel,
                               SaveFolderSettingManger* manager)
{
    co_await manager->saveFolderSetting();
}

} // namespace

SettingFolderViewModel::SettingFolderViewModel(std::unique_ptr<SaveFolderSettingManger> manager,
                                               std::shared_ptr<GoogleAnalyticsManager> analytics)
    : _manager(std::move(manager)), _analytics(std::move(analytics))
{
}

QCoro::Task<> SettingFolderViewModel::start()
{
    const QString stored = co_await _manager->init();
    co_await _analytics->getPreviousFolderPath(stored);
    _shownFolder.setState(stored);
}

QCoro::Task<SettingFolderViewModel::Pick> SettingFolderViewModel::selectFolder()
{
    const QString picked = co_await _manager->getFolderSetting();
    _acceptedFolderPath = picked;
    if (picked.isEmpty())
        co_return Pick::unchanged;
    const bool valid = co_await _manager->checkFolderPath(picked);
    if (!valid) {
        _acceptedFolderPath.clear();
        co_return Pick::invalid;
    }
    _shownFolder.setState(picked);
    co_return Pick::accepted;
}

void SettingFolderViewModel::back()
{
    _analytics->sendConfirmFolderPathEvent(_shownFolder.state(), false);
    if (!_acceptedFolderPath.isEmpty())
        _tasks.start(saveKeepingAlive(shared_from_this(), _manager.get()), "store the save folder");
}

QCoro::Task<> SettingFolderViewModel::waitForPending()
{
    co_await _tasks.waitForAll();
}

/*
 * Runs the save-folder settings page. start shows the stored folder, and selectFolder keeps an
 * accepted pick in _acceptedFolderPath and on screen. back reports the shown folder and, when a
 * pick was accepted, hands the store to lastingTasks.
 */
#include "UI/ViewModel/setting_folder_view_model.h"

#include "UI/ViewModel/folder_pick_report.h"
#include "UI/ViewModel/google_analytics_manager.h"

namespace {

// Takes the manager by shared pointer, so the store keeps it alive after the page and its own
// reference are gone.
QCoro::Task<> storeFolder(std::shared_ptr<SaveFolderSettingManger> manager)
{
    co_await manager->saveFolderSetting();
}

} // namespace

SettingFolderViewModel::SettingFolderViewModel(std::unique_ptr<SaveFolderSettingManger> manager,
                                               std::shared_ptr<GoogleAnalyticsManager> analytics,
                                               std::shared_ptr<BackgroundTasks> lastingTasks)
    : _manager(std::move(manager)), _analytics(std::move(analytics)), _lastingTasks(std::move(lastingTasks))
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
    // The field follows every pick, so a later cancel also empties it and back then stores
    // nothing.
    _acceptedFolderPath = picked;
    if (picked.isEmpty())
        co_return Pick::unchanged;
    const bool valid = co_await _manager->checkFolderPath(picked);
    if (!valid) {
        // A refused pick is cleared here, so back never stores a folder that failed the check.
        _acceptedFolderPath.clear();
        co_return Pick::invalid;
    }
    _shownFolder.setState(picked);
    co_return Pick::accepted;
}

void SettingFolderViewModel::startLoad()
{
    _tasks.start(start(), "read the save folder");
}

void SettingFolderViewModel::startSelectFolder(std::function<QCoro::Task<>()> refused)
{
    _tasks.start(reportRefusedPick(selectFolder(), std::move(refused)), "pick the save folder");
}

QCoro::Task<> SettingFolderViewModel::dispose()
{
    co_await _tasks.waitForAll();
}

void SettingFolderViewModel::back()
{
    _analytics->sendConfirmFolderPathEvent(_shownFolder.state(), false);
    if (!_acceptedFolderPath.isEmpty())
        _lastingTasks->start(storeFolder(_manager), "store the save folder");
}

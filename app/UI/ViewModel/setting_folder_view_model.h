#pragma once

#include "UI/State/state_notifier.h"
#include "UI/ViewModel/save_folder_setting_manager.h"
#include "Utility/background_tasks.h"

#include <memory>

class GoogleAnalyticsManager;

// The save-folder settings page: shows the stored folder, takes a picked folder that passes
// the rule, and stores it when the page is left.
class SettingFolderViewModel : public std::enable_shared_from_this<SettingFolderViewModel> {
public:
    enum class Pick { unchanged, accepted, invalid };

    SettingFolderViewModel(std::unique_ptr<SaveFolderSettingManger> manager,
                           std::shared_ptr<GoogleAnalyticsManager> analytics);

    StateNotifier<QString>& shownFolder() { return _shownFolder; }

    QCoro::Task<> start();
    QCoro::Task<Pick> selectFolder();
    // Reports the folder shown and starts storing an accepted pick.
    void back();
    QCoro::Task<> waitForPending();

private:
    std::unique_ptr<SaveFolderSettingManger> _manager;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    StateNotifier<QString> _shownFolder;
    QString _acceptedFolderPath;
    BackgroundTasks _tasks {Logger("SettingFolderView")};
};

#pragma once

#include "UI/State/state_notifier.h"
#include "UI/ViewModel/save_folder_setting_manager.h"
#include "Utility/background_tasks.h"

#include <functional>
#include <memory>

class GoogleAnalyticsManager;

// The save-folder settings page: shows the stored folder, takes a picked folder that passes
// the rule, and stores it when the page is left.
class SettingFolderViewModel {
public:
    enum class Pick { unchanged, accepted, invalid };

    // The store that leaving starts runs in lastingTasks, which outlive the page.
    SettingFolderViewModel(std::unique_ptr<SaveFolderSettingManger> manager,
                           std::shared_ptr<GoogleAnalyticsManager> analytics,
                           std::shared_ptr<BackgroundTasks> lastingTasks);

    StateNotifier<QString>& shownFolder() { return _shownFolder; }

    QCoro::Task<> start();
    QCoro::Task<Pick> selectFolder();
    // Start and selectFolder in this page's own tasks; a refused pick is then reported by
    // awaiting refused.
    void startLoad();
    void startSelectFolder(std::function<QCoro::Task<>()> refused);
    // Reports the folder shown and starts storing an accepted pick; the store holds the
    // folder manager, not this page, so it runs on after the page has gone.
    void back();
    // Awaits the page's own tasks; the page's owner awaits it before letting this model go.
    QCoro::Task<> dispose();

private:
    std::shared_ptr<SaveFolderSettingManger> _manager;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    std::shared_ptr<BackgroundTasks> _lastingTasks;
    StateNotifier<QString> _shownFolder;
    QString _acceptedFolderPath;
    BackgroundTasks _tasks{Logger("SettingFolderView")};
};

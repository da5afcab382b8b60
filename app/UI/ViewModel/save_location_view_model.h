#pragma once

#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "UI/State/state_notifier.h"
#include "UI/ViewModel/save_folder_setting_manager.h"
#include "UI/ViewModel/wizards_view_model.h"
#include "Utility/background_tasks.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class GoogleAnalyticsManager;

// The first-run save-location page: proposes the default folder, takes a picked folder that
// passes the rule, and on Finish stores the first options and the folder shown.
class SaveLocationViewModel {
public:
    struct Dependencies {
        std::shared_ptr<WizardsViewModel> wizards;
        std::shared_ptr<AppOptionUseCaseIF> options;
        std::shared_ptr<GoogleAnalyticsManager> analytics;
        std::unique_ptr<SaveFolderSettingManger> saveFolder;
        std::function<void()> hideWindow;
        std::chrono::milliseconds pauseBeforeMainBody{500};
    };

    enum class Pick { unchanged, accepted, invalid };

    explicit SaveLocationViewModel(Dependencies dependencies);

    // The folder on display.
    StateNotifier<QString>& shownFolder() { return _shownFolder; }

    QCoro::Task<> start();
    QCoro::Task<Pick> selectFolder();
    QCoro::Task<> finish();
    // Start, selectFolder and finish in this page's own tasks; a refused pick is then
    // reported by awaiting refused.
    void startLoad();
    void startSelectFolder(std::function<QCoro::Task<>()> refused);
    void startFinish();
    // Awaits the page's own tasks; the page's owner awaits it before letting this model go.
    QCoro::Task<> dispose();

private:
    Dependencies _deps;
    StateNotifier<QString> _shownFolder;
    BackgroundTasks _tasks{Logger("InitWizard")};
};

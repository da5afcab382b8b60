#pragma once

#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "UI/State/wizards_state.h"
#include "UI/ViewModel/save_folder_setting_manager.h"
#include "UI/ViewModel/wizards_view_model.h"
#include "Utility/background_tasks.h"

#include <QWidget>

#include <functional>
#include <memory>

class GoogleAnalyticsManager;
class InitWizardView;
class WindowButtonsViewModel;

// What the first-run pages work with.
struct InitWizardDependencies {
    std::shared_ptr<WizardsViewModel> wizards;
    std::shared_ptr<InitWizardView> wizardWindow;
    // The privacy page checks the statement with a use case of its own.
    std::function<std::shared_ptr<AppInitializeUseCaseIF>()> makeAppInitialize;
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    std::shared_ptr<AppOptionUseCaseIF> options;
    std::function<std::unique_ptr<SaveFolderSettingManger>()> makeSaveFolderManager;
    std::function<std::shared_ptr<WindowButtonsViewModel>()> makeWindowButtons;
    // Outlive the pages: a page's view model is disposed there once the page has gone.
    std::shared_ptr<BackgroundTasks> lastingTasks;
};

// The page that the first-run state asks for, or null once the first run is done; the
// screen name goes with the keep-running and save-location pages.
struct InitWizardPage {
    QWidget* widget = nullptr;
    QString screenName;
};
InitWizardPage buildInitWizardPage(const WizardsState& state, const InitWizardDependencies& dependencies,
                                   QWidget* parent);

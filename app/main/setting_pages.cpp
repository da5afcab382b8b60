/*
 * Adds the settings, version info and save folder pages, and a save-folder strip in the main view,
 * to the main window's page set. Each builder captures services read once from the service locator
 * and the shared lasting task set, and makes a new manager or view model each time a page is
 * built. The main-view builder keeps any earlier part builder and runs it first, so the connection
 * parts and this strip combine.
 */
#include "main/setting_pages.h"

#include "main/connection_pages.h"
#include "Model/Driver/qt_folder_picker.h"
#include "Model/UseCase/orlm_usecase.h"
#include "Model/UseCase/startup_usecase.h"
#include "Model/UseCase/usecaseFactory/open_save_folder_usecase_factory.h"
#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "UI/State/file_receive_providers.h"
#include "UI/View/save_folder_view.h"
#include "Model/UseCase/usecaseFactory/select_save_location_usecase_factory.h"
#include "UI/State/connection_state_providers.h"
#include "UI/View/setting_folder_view.h"
#include "UI/View/setting_view.h"
#include "UI/View/version_info_view.h"
#include "UI/ViewModel/connection_history_list_manager.h"
#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "Utility/service_locator.h"

namespace {

// Builds a fresh history list manager and exposes only init, length and clear; the manager lives
// on in the three lambdas that share it.
QCoro::Task<SettingViewManager::HistoryList> historyList()
{
    const auto manager = co_await ConnectionHistoryListManager::create();
    co_return SettingViewManager::HistoryList{[manager] { return manager->init(); },
                                              [manager] { return manager->length(); }, [manager] { manager->clear(); }};
}

} // namespace

AppBodyPages withSettingPages(AppBodyPages pages, std::shared_ptr<BackgroundTasks> lastingTasks)
{
    auto& locator = ServiceLocator::instance();
    const auto options = locator.get<AppOptionUseCaseIF>();
    const auto analytics = locator.get<GoogleAnalyticsManager>();
    const auto tray = locator.get<SystemTrayManager>();
    const auto startup = locator.get<StartupUsecaseIF>();
    const auto picker = std::make_shared<QtFolderPicker>();

    pages.setting = [=](ConnectionManager& connection, std::function<void()> back,
                        std::function<void()> openSaveLocation, std::function<void()> openVersionInfo,
                        QWidget* parent) -> QWidget* {
        SettingViewManager::Dependencies deps;
        deps.options = options;
        deps.analytics = analytics;
        deps.connectionState = connectionStateProvider();
        deps.visibleHistory = visiblePjHistoryProvider();
        // The function itself is passed, so a new history manager is made each time the settings
        // page asks for one.
        deps.historyList = historyList;
        // Captures the manager by reference, so the page must not outlive the ConnectionManager it
        // was built for.
        deps.setBandwidthControl = [&connection](BandwidthControl band) { connection.setBandwidthControl(band); };
        // Option changes reach the tray through this callback and the next one.
        deps.updateResidentOption = [tray](bool on) { tray->updateRedidentOption(on); };
        deps.updateHistoryOption = [tray](bool on) { tray->updateHistoryOption(on); };
        deps.startup = startup;
        deps.lastingTasks = lastingTasks;
        return new SettingView(std::make_shared<SettingViewManager>(std::move(deps)), std::move(back),
                               std::move(openSaveLocation), std::move(openVersionInfo), lastingTasks, parent);
    };
    pages.versionInfo = [lastingTasks](std::function<void()> back, QWidget* parent) -> QWidget* {
        return new VersionInfoView(std::make_shared<VersionInfoViewManager>(&createOrlmUsecase), std::move(back),
                                   lastingTasks, parent);
    };
    pages.settingFolder = [=](std::function<void()> back, QWidget* parent) -> QWidget* {
        // A new save folder manager is made per page build, sharing the one picker created above.
        auto manager = std::make_unique<SaveFolderSettingManger>(createSelectSaveLocationUsecase(), picker);
        return new SettingFolderView(
            std::make_shared<SettingFolderViewModel>(std::move(manager), analytics, lastingTasks), std::move(back),
            lastingTasks, parent);
    };
    const auto otherParts = pages.mainParts;
    pages.mainParts = [=](ConnectionManager& manager, QWidget* parent) {
        MainViewParts parts = otherParts ? otherParts(manager, parent) : MainViewParts{};
        parts.saveFolderView = [analytics, lastingTasks, parent]() -> QWidget* {
            SaveFolderViewManger::Dependencies deps;
            deps.openSaveFolder = createOpenSaveFolderUseCase();
            // The locator is queried on each call rather than when the strip is built.
            deps.setFolderTag = [](QString tag) {
                return ServiceLocator::instance().get<GetTwx2UseCaseIF>()->setFolderPath(std::move(tag));
            };
            deps.folderImage = folderImageStateProvider();
            deps.clock = systemClock();
            return new SaveFolderView(std::make_shared<SaveFolderViewManger>(std::move(deps)), analytics,
                                      tagTextFieldBuilder(analytics), lastingTasks, parent);
        };
        return parts;
    };
    return pages;
}

/*
 * Renders each first-run wizard page, the settings page with and without a connection, the version
 * page with and without a newer version, the satisfaction survey and the save-folder page, and
 * hands each drawn widget to a save callback under a fixed name. Screens builds one set of fakes
 * and view models in its constructor (options, settings, window driver, analytics and a
 * background-task pool), and every page reuses them. render wraps a page in MainApp inside a sized
 * top-level widget, runs the event loop briefly so the page settles, then saves it; renderSurvey
 * does the same for a dialog over an empty MainApp. renderSettingScreens calls all() and then
 * waits until every task the pages left in the pool has finished.
 */
#include "tools/setting_screens.h"
#include "tools/settle.h"

#include "Model/UseCase/app_initialize_usecase.h"
#include "UI/State/connection_state.h"
#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/View/InitWizardView/privacy_statement_view.h"
#include "UI/View/InitWizardView/resident_view.h"
#include "UI/View/InitWizardView/save_location_view.h"
#include "UI/View/InitWizardView/usage_survey_view.h"
#include "UI/View/main_app.h"
#include "UI/View/setting_folder_view.h"
#include "UI/View/setting_view.h"
#include "UI/View/version_info_view.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/window_buttons_view_model.h"
#include "UI/Widget/Dialog/satisfaction_dialog.h"
#include "testing/fake_analytics.h"
#include "testing/fake_app_option.h"
#include "testing/fake_persistence_service.h"
#include "testing/fake_window_driver.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace {

// Every folder pick is cancelled; the folders are those of the screens' example.
struct NoPicker : FolderPickerIF {
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return std::nullopt; }
};

// Reports a fixed default folder and a much longer chosen folder, so the pages show a long path;
// setting a folder does nothing and every path counts as valid.
struct ExampleSaveLocation : SelectSaveLocationUseCaseIF {
    QCoro::Task<QString> getAppDefaultFolderPath() override
    {
        co_return QStringLiteral("C:\\Users\\Example\\Documents\\Zelvo Tavlo");
    }
    QCoro::Task<QString> getFolderPath() override
    {
        co_return QStringLiteral("C:\\Users\\Example\\Documents\\Projects\\Whiteboard sessions of the planning "
                                 "department\\Zelvo Tavlo");
    }
    QCoro::Task<> setFolderPath(QString) override { co_return; }
    QCoro::Task<bool> checkValidFolderPath(QString) override { co_return true; }
};

// Answers the update check with the flag given at construction, so the version page can be drawn
// both with and without a newer version; opening the updater and disposing do nothing.
struct NoUpdateCheck : OrlmUsecaseIF {
    explicit NoUpdateCheck(bool newer) : _newer(newer) {}
    QCoro::Task<bool> isLatestVerAvailable(AppLocale) override { co_return _newer; }
    QCoro::Task<> openUpdateApp() override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
    bool _newer;
};

class Screens {
public:
    // The analytics manager is built and initialized first because _wizard and every page later
    // take it; the rest fills _wizard from the shared members.
    Screens(const AppLocale& locale, std::function<void(QWidget*, const QString&)> save)
        : _locale(locale), _save(std::move(save))
    {
        _analytics = std::make_shared<GoogleAnalyticsManager>([] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
            d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
            d.makeSelectSaveLocationUseCase = [] { return std::make_unique<ExampleSaveLocation>(); };
            return d;
        });
        // Waits here so that no page is built over an analytics manager whose initialize task is
        // still running.
        waitForTask(_analytics->initialize());
        // Set once before any page is built; every page reads this same option object.
        _options->option = AppOption{true, false, BandwidthControl::mbps7, true, true};
        _wizard.wizards = std::make_shared<WizardsViewModel>(
            std::make_shared<AppInitializeUseCase>(std::make_unique<FakePersistenceService>(_settings),
                                                   Logger("screens")),
            [] {});
        _wizard.wizardWindow = std::make_shared<InitWizardView>(_window);
        // Each call makes a fresh use case, but all of them wrap the same _settings, so what one
        // page stores another can read.
        _wizard.makeAppInitialize = [this] {
            return std::make_shared<AppInitializeUseCase>(std::make_unique<FakePersistenceService>(_settings),
                                                          Logger("screens"));
        };
        _wizard.analytics = _analytics;
        _wizard.options = _options;
        _wizard.makeSaveFolderManager = [] {
            return std::make_unique<SaveFolderSettingManger>(std::make_unique<ExampleSaveLocation>(),
                                                             std::make_shared<NoPicker>());
        };
        // Captures this, so the window-buttons view model must only be made while Screens is
        // alive.
        _wizard.makeWindowButtons = [this] {
            return std::make_shared<WindowButtonsViewModel>(_options, _window, [] {});
        };
        // The wizard pages use the same pool as the other pages, so waitForPages also covers their
        // leftover work.
        _wizard.lastingTasks = _lastingTasks;
    }

    // The page built in a window of the given size, with the texts of the language.
    void render(const QString& name, QSize size, const std::function<QWidget*(QWidget* parent)>& build)
    {
        // window lives on the stack, so it and the page that MainApp builds inside it are
        // destroyed when render returns; the save has to happen before that.
        QWidget window;
        window.resize(size);
        auto* root = new MainApp(_locale, build, &window);
        root->resize(size);
        window.show();
        // 150 ms of event processing lets layout and queued work finish before the window is
        // handed to _save.
        settle(150);
        _save(&window, name);
    }

    // Finishes once every task that the pages left in the shared pool has ended.
    QCoro::Task<> waitForPages() { return _lastingTasks->waitForAll(); }

    void all()
    {
        // Wizard pages are drawn at 650x600, the other pages at 532x613.
        const QSize wizardSize(650, 600);
        const QSize page(532, 613);
        render(QStringLiteral("wizard_privacy_statement"), wizardSize,
               [this](QWidget* p) { return new PrivavcyStatementView(_wizard, p); });
        render(QStringLiteral("wizard_usage_survey"), wizardSize,
               [this](QWidget* p) { return new UsageSurveyView(_wizard, p); });
        render(QStringLiteral("wizard_keep_running"), wizardSize,
               [this](QWidget* p) { return new ResidentView(_wizard, p); });
        render(QStringLiteral("wizard_save_location"), wizardSize,
               [this](QWidget* p) { return new SaveLocationView(_wizard, p); });
        // false comes first, so "settings" is drawn before "settings_connected"; each pass builds
        // its own notifier, so the connected state never leaks into the other image.
        for (const bool connected : {false, true}) {
            render(connected ? QStringLiteral("settings_connected") : QStringLiteral("settings"), page,
                   [this, connected](QWidget* p) {
                       auto state = std::make_shared<ConnectionStateNotifier>();
                       if (connected)
                           state->connected();
                       SettingViewManager::Dependencies d;
                       d.options = _options;
                       d.analytics = _analytics;
                       d.connectionState = state;
                       d.lastingTasks = _lastingTasks;
                       return new SettingView(std::make_shared<SettingViewManager>(std::move(d)), {}, {}, {},
                                              _lastingTasks, p);
                   });
        }
        // Same pattern as the settings loop: "version_info" answers that no newer version exists,
        // "version_info_update" answers that one does.
        for (const bool newer : {false, true}) {
            render(newer ? QStringLiteral("version_info_update") : QStringLiteral("version_info"), page,
                   [this, newer](QWidget* p) {
                       return new VersionInfoView(std::make_shared<VersionInfoViewManager>(
                                                      [newer] { return std::make_unique<NoUpdateCheck>(newer); }),
                                                  {}, _lastingTasks, p);
                   });
        }
        renderSurvey();
        render(QStringLiteral("save_folder_settings"), page, [this](QWidget* p) {
            auto manager = std::make_unique<SaveFolderSettingManger>(std::make_unique<ExampleSaveLocation>(),
                                                                     std::make_shared<NoPicker>());
            return new SettingFolderView(
                std::make_shared<SettingFolderViewModel>(std::move(manager), _analytics, _lastingTasks), {},
                _lastingTasks, p);
        });
    }

    // The survey with level 4 chosen, over a main-window-sized context.
    void renderSurvey()
    {
        // The window is 532x645, a little taller than the 532x613 pages, and MainApp holds only an
        // empty widget, so the dialog is the only content.
        QWidget window;
        window.resize(532, 645);
        auto* root = new MainApp(
            _locale, [](QWidget* parent) { return new QWidget(parent); }, &window);
        root->resize(window.size());
        window.show();
        auto viewModel = std::make_shared<SatisfactionDialogViewModel>(nullptr, _analytics);
        // The level is chosen before the dialog is built, so the dialog opens with level 4 already
        // picked.
        viewModel->OnSatisfactionIconPressed(4);
        SatisfactionDialog dialog(root, viewModel);
        dialog.show();
        settle(150);
        // The dialog itself is saved, not the window behind it.
        _save(&dialog, QStringLiteral("dialog_satisfaction"));
    }

private:
    AppLocale _locale;
    std::function<void(QWidget*, const QString&)> _save;
    // One settings store shared by every fake persistence service made in this class.
    std::shared_ptr<FakeSettings> _settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeAppOption> _options = std::make_shared<FakeAppOption>();
    std::shared_ptr<FakeWindowDriver> _window = std::make_shared<FakeWindowDriver>();
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    InitWizardDependencies _wizard;
    // Outlives every page rendered; what a page leaves running ends here.
    std::shared_ptr<BackgroundTasks> _lastingTasks = std::make_shared<BackgroundTasks>(Logger("screens"));
};

} // namespace

// screens stays alive until waitForPages completes, so the lambdas that capture its this pointer
// and the pool stay valid while the pages' tasks run.
void renderSettingScreens(const AppLocale& locale, const std::function<void(QWidget*, const QString&)>& save)
{
    Screens screens(locale, save);
    screens.all();
    waitForTask(screens.waitForPages());
}

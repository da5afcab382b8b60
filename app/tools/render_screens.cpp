// Developer tool behind scripts/screens: renders the application's window, its states, the
// dialogs and the tray menu to PNG files on the offscreen platform, in the system's language.
//   render_screens <output folder> <language asked for>
// It runs the real start-up over the settings store and engine that its environment names, and
// fails on a text drawn cut, in another language than the one asked for or away from the side its
// screen reads from.
#include "Model/Driver/qt_tray_driver.h"
#include "Model/DriverInterface/certificate_key_change_prompt_if.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/GatewayInterface/setting_values.h"
#include "Model/Driver/qt_window_driver.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/View/app_body.h"
#include "UI/View/main_app.h"
#include "UI/View/main_view.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"
#include "l10n/lookup_app_localizations.h"
#include "main/connection_pages.h"
#include "main/root_view.h"
#include "main/setting_pages.h"
#include "main/start_up.h"
#include "tools/connection_screens.h"
#include "tools/settle.h"
#include "tools/language_check.h"
#include "tools/reading_side_check.h"
#include "tools/setting_screens.h"
#include "tools/text_fit_check.h"
#include "wait_for_task.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class Renderer {
public:
    Renderer(QDir out, AppLocale asked) : _out(std::move(out)), _asked(std::move(asked)) {}

    // Writes the widget's picture and reports every text on it that is cut, elided, in another
    // language or away from the side the screen reads from.
    void save(QWidget* widget, const QString& name)
    {
        for (const QString& finding : findCutTexts(widget)) {
            std::fprintf(stderr, "%s: text does not fit: %s\n", qPrintable(name), qPrintable(finding));
            _failed = true;
        }
        for (const QString& finding : findForeignTexts(widget, _asked)) {
            std::fprintf(stderr, "%s: not in %s: %s\n", qPrintable(name), qPrintable(_asked.identifier()),
                         qPrintable(finding));
            _failed = true;
        }
        for (const QString& finding : findTextsAwayFromReadingSide(widget)) {
            std::fprintf(stderr, "%s: away from its reading side: %s\n", qPrintable(name), qPrintable(finding));
            _failed = true;
        }
        const QString path = _out.filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            _failed = true;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    }

    // Opens a dialog, grabs it and closes it with its accepting button.
    template <class Open>
    void dialog(const QString& name, Open open)
    {
        const QList<NotificationDialog*> before = openDialogs();
        auto task = open();
        settle(50);
        for (NotificationDialog* shown : openDialogs()) {
            if (before.contains(shown))
                continue;
            save(shown, name);
            shown->done(QDialog::Accepted);
        }
        waitForTask(std::move(task));
    }

    bool failed() const { return _failed; }

private:
    static QList<NotificationDialog*> openDialogs()
    {
        QList<NotificationDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<NotificationDialog*>(widget); dialog && dialog->isVisible())
                dialogs.append(dialog);
        return dialogs;
    }

    QDir _out;
    AppLocale _asked;
    bool _failed = false;
};

ConnectionHistoryInfo historyEntry(int index, const QString& name, const QString& nickname)
{
    ConnectionHistoryInfo entry;
    entry.index = index;
    entry.pjName = name;
    entry.nickname = nickname;
    entry.uniqInfo = QStringLiteral("00-1a-ff-00-00-0%1").arg(index);
    return entry;
}

void renderTrayMenus(Renderer& renderer, const std::shared_ptr<const AppLocalizations>& texts,
                     const std::shared_ptr<WindowDriverIF>& window)
{
    auto driver = std::make_shared<QtTrayDriver>();
    auto history = std::make_shared<ManagedConnectionInfoListState>();
    auto state = std::make_shared<ConnectionStateNotifier>();
    SystemTrayManager tray(driver, window, ServiceLocator::instance().get<GoogleAnalyticsManager>(), QString(), state,
                           history);
    tray.init(texts, {});
    history->init({historyEntry(0, QStringLiteral("Demo Room"), QStringLiteral("Hall A"))});
    tray.updateHistoryOption(true);
    tray.updateRedidentOption(true);
    auto grabMenu = [&](const QString& name) {
        QMenu* menu = driver->menu();
        menu->adjustSize();
        renderer.save(menu, name);
    };
    grabMenu(QStringLiteral("tray_menu_disconnected"));
    state->connecting();
    grabMenu(QStringLiteral("tray_menu_connecting"));
    state->connected();
    grabMenu(QStringLiteral("tray_menu_connected"));
    tray.dispose();
}

// Wrong codes in a row through the connection states, as the engine's answers would set them.
void failCodeSearches(const AppLocalizations& texts, int count)
{
    for (int i = 0; i < count; ++i) {
        connectionMethodStateProvider()->useConnectionCodeConnection();
        connectionStateProvider()->connecting();
        connectionStateProvider()->connectionCodeError(texts.lzdErrConnectionCode(QStringLiteral("1")));
        settle(30);
    }
}

// The first run is done: the main window body shows at once.
QCoro::Task<> answerFirstRun(QString saveFolder)
{
    const auto store = PersistenceServiceFactory::createPersistenceService(Logger("screens"));
    co_await store->saveIntDataLocal(QString::fromLatin1(SettingValue::kLastCheckedPrivacyStatementVersion), 1);
    co_await store->saveIntDataLocal(QString::fromLatin1(SettingValue::kLastResearchUsageSituationVersion), 1);
    co_await store->saveStrDataLocal(QString::fromLatin1(SettingValue::kAnnotationFileFolderPath), saveFolder);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Marun Zelvo Corporation"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo Tavlo"));
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_screens <output folder> <language>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    Renderer renderer(out, AppLocale::fromLanguageTag(QString::fromLocal8Bit(argv[2])));
    // The language is the system's, as the environment sets it.
    const std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations(MainApp::systemUiLocale());

    waitForTask(answerFirstRun(QDir::temp().filePath(QStringLiteral("Zelvo Tavlo"))));
    waitForTask(setUpServices(productionServiceFactories()));
    QWidget host;
    host.setWindowFlag(Qt::FramelessWindowHint);
    const auto window = std::make_shared<QtWindowDriver>([&host] { return &host; }, nullptr);
    SystemTrayManager::registerSingleton(std::make_shared<QtTrayDriver>(), window,
                                         ServiceLocator::instance().get<GoogleAnalyticsManager>());

    // The pages the application shows.
    const auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("Pages"));
    std::unique_ptr<QWidget> root =
        createRootView(window, withConnectionPages(withSettingPages(AppBodyPages{}, lastingTasks)), lastingTasks);
    root->setParent(&host);
    host.resize(AppBodyViewModel::kMainWindowSize);
    root->resize(host.size());
    host.show();
    window->markReady();
    settle(1500);
    renderer.save(&host, QStringLiteral("main_window"));

    failCodeSearches(*texts, 3);
    renderer.save(&host, QStringLiteral("main_window_tooltip"));

    visiblePjHistoryProvider()->show();
    settle(MainView::kCrossFadeMs + 200);
    renderer.save(&host, QStringLiteral("main_window_history_shown"));

    // Connected by another road: the code box collapses to its field.
    connectionMethodStateProvider()->useIPAddressConnection();
    connectionStateProvider()->connected();
    settle(MainView::kCrossFadeMs + 200);
    renderer.save(&host, QStringLiteral("main_window_collapsed"));

    // A connection resets the count of wrong codes: ten more lock the entry.
    failCodeSearches(*texts, 10);
    settle(100);
    renderer.save(&host, QStringLiteral("main_window_lock"));

    renderer.dialog(QStringLiteral("dialog_error"), [&] {
        return showNotificationDialogOneButton(root.get(), DialogType::error, texts->lzdErrFailedSettingFirewall());
    });
    renderer.dialog(QStringLiteral("dialog_save_failed"), [&] {
        return showNotificationDialogOneButton(root.get(), DialogType::error,
                                               texts->lzdErrStrFailSaveReceivedata() + QLatin1Char('\n') +
                                                   texts->lzdErrStrSavefoldrDiskfull());
    });
    renderer.dialog(QStringLiteral("dialog_wifi_off"), [&] {
        return showNotificationDialogOneButton(root.get(), DialogType::warning,
                                               texts->lzdMsgWifiOff() + QLatin1Char('\n') + texts->lzdMsgTurnOnWifi());
    });
    renderer.dialog(QStringLiteral("dialog_firewall_question"), [&] {
        return showNotificationDialogTwoButton(root.get(), texts->lzdQstnDeactivateFireWall(), texts->lzdBtnCancel(),
                                               texts->lzdBtnOk());
    });
    renderer.dialog(QStringLiteral("dialog_internal_error"), [&] {
        return showInternalErrorNotificationDialog(root.get(), ErrorCode::connectionCodeSearchError);
    });
    renderer.dialog(QStringLiteral("dialog_location"), [&] { return showLocationDialog(root.get()); });
    renderer.dialog(QStringLiteral("dialog_certificate_changed"), [] {
        return ServiceLocator::instance().get<CertificateKeyChangePromptIF>()->acceptChangedKey(
            QStringLiteral("127.0.0.1:47443"));
    });

    renderConnectionScreens(root.get(), [&](QWidget* widget, const QString& name) { renderer.save(widget, name); });
    renderTrayMenus(renderer, texts, window);
    renderSettingScreens(MainApp::systemUiLocale(),
                         [&](QWidget* widget, const QString& name) { renderer.save(widget, name); });

    // The pictures are written; the application's own exit (which may wait for the network)
    // is not part of the review.
    std::fflush(stdout);
    std::quick_exit(renderer.failed() ? 1 : 0);
}

/*
 * Renders the connection dialogs, the history rows and the IP-address page in set states, and
 * hands each picture to save. Each dialog opens through its show function, which returns a task.
 * The tool settles the event loop, finds the dialog among the visible top-level widgets, prepares
 * it and hands it to save. It then closes the dialog and waits on the task. StillRequests answers
 * every request with nothing, so the pictures change only through the state notifiers, which the
 * code drives directly. All three parts share one BackgroundTasks, waited on at the end.
 */
#include "tools/connection_screens.h"
#include "tools/settle.h"

#include "Entity/managed_connection_info.h"
#include "UI/State/connection_state_providers.h"
#include "UI/View/another_connection_view.h"
#include "UI/View/connection_history_list_view.h"
#include "UI/ViewModel/connection_requests.h"
#include "UI/Widget/Dialog/connection_dialog_run.h"
#include "UI/Widget/Dialog/connection_restriction_dialog.h"
#include "UI/Widget/Dialog/keyword_dialog.h"
#include "UI/Widget/Dialog/passphrase_dialog.h"
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"
#include "UI/Widget/ip_address_tab.h"
#include "UI/Widget/segment_field.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"
#include "wait_for_task.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

namespace {

// The dialogs' requests answered by nobody: the pictures only need the states.
class StillRequests : public ConnectionRequests {
public:
    // The notifier is shared with the caller, who changes it while a dialog is open; the two
    // connect coroutines finish at once with 0 and cancel does nothing.
    explicit StillRequests(std::shared_ptr<ConnectionStateNotifier> state) : _state(std::move(state)) {}
    std::shared_ptr<ConnectionStateNotifier> connectionState() const override { return _state; }
    QCoro::Task<int> startConnect(PjInfoPtr, std::optional<QString>) override { co_return 0; }
    QCoro::Task<int> startSimpleAPConnect(PjInfoPtr, QString, bool) override { co_return 0; }
    void cancelConnect() override {}

private:
    std::shared_ptr<ConnectionStateNotifier> _state;
};

// Only the name is set; every other field keeps PjInfo's defaults.
PjInfoPtr projector(const QString& name)
{
    auto pjInfo = std::make_shared<PjInfo>();
    pjInfo->name = name;
    return pjInfo;
}

// Returns the first visible match in the order topLevelWidgets gives, or null when the show
// function opened nothing of that type.
template <class Dialog>
Dialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Opens a dialog, lets prepare put it in a state, grabs it and closes it.
template <class Dialog, class Open, class Prepare>
void grabDialog(const QString& name, Open open, Prepare prepare,
                const std::function<void(QWidget*, const QString&)>& save)
{
    // The show task is held while the dialog is open and waited on only after it is closed.
    auto task = open();
    // Lets the dialog show and lay itself out before it is looked for.
    settle(50);
    if (Dialog* dialog = openDialog<Dialog>()) {
        // When no dialog of the type is visible, prepare, save and close are all skipped and only
        // the task is waited on.
        prepare(*dialog);
        settle(50);
        save(dialog, name);
        closeConnectionDialog(dialog, -1);
    }
    waitForTask(std::move(task));
}

// The address's last digit comes from index, so index 3 gives "00-1a-ff-00-00-03". Pinned entries
// take pinIndex 0, others -1.
ConnectionHistoryInfo entry(int index, const QString& name, const QString& nickname, bool pinned)
{
    ConnectionHistoryInfo info;
    info.index = index;
    info.pjName = name;
    info.nickname = nickname;
    info.lastConnectionDate = QStringLiteral("2026/12/14 10:0%1").arg(index);
    info.uniqInfo = QStringLiteral("00-1a-ff-00-00-0%1").arg(index);
    info.isPinned = pinned;
    info.pinIndex = pinned ? 0 : -1;
    return info;
}

// The dialogs share one state notifier, so the order of calls matters: an error set for one
// picture stays on the notifier until disconnect is called.
void renderDialogs(QWidget* context, BackgroundTasks& tasks, const std::function<void(QWidget*, const QString&)>& save)
{
    const auto state = std::make_shared<ConnectionStateNotifier>();
    const auto requests = std::make_shared<StillRequests>(state);
    const auto lzd = AppLocalizations::of(context);

    // The first digit box holds "1", so the picture shows a keyword being typed.
    grabDialog<KeyWordDialog>(
        QStringLiteral("dialog_keyword"),
        [&] { return showKeyWordDialog(context, projector("Room A"), requests, tasks); },
        [](KeyWordDialog& dialog) { dialog.box(0)->setText(QStringLiteral("1")); }, save);
    // The keyword error is raised after the dialog is already open, so the dialog shows it as it
    // would show an answer.
    grabDialog<KeyWordDialog>(
        QStringLiteral("dialog_keyword_mismatch"),
        [&] { return showKeyWordDialog(context, projector("Room A"), requests, tasks); },
        [&](KeyWordDialog&) { state->keywordError(); }, save);
    // Moves the shared state off the keyword error before the passphrase dialogs open.
    state->disconnect();
    grabDialog<PassPhraseDialog>(
        QStringLiteral("dialog_passphrase"),
        [&] { return showPassPhraseDialog(context, projector("Room B"), requests, tasks); },
        [](PassPhraseDialog& dialog) { dialog.field()->setText(QStringLiteral("passphrase")); }, save);
    // A wrong passphrase is typed and the Wi-Fi change error is raised, as a failed attempt would
    // leave it.
    grabDialog<PassPhraseDialog>(
        QStringLiteral("dialog_passphrase_failed"),
        [&] { return showPassPhraseDialog(context, projector("Room B"), requests, tasks); },
        [&](PassPhraseDialog& dialog) {
            dialog.field()->setText(QStringLiteral("wrong"));
            state->wifiChangeError();
        },
        save);
    // Moves the state off the Wi-Fi error before the remaining dialogs open.
    state->disconnect();

    // The history holds one unpinned entry, index 0, named Room C with the nickname Lab; the
    // dialog is offered Room C and Room D.
    const auto history = std::make_shared<ManagedConnectionInfoListState>();
    history->init({entry(0, QStringLiteral("Room C"), QStringLiteral("Lab"), false)});
    grabDialog<SameConnectionCodeListDialog>(
        QStringLiteral("dialog_same_code_list"),
        [&] {
            return showSameConnectionCodeListDialog(context, {projector("Room C"), projector("Room D")}, requests,
                                                    history, tasks);
        },
        [](SameConnectionCodeListDialog&) {}, save);

    // Opened directly rather than through grabDialog. Its use-case factory returns an empty
    // pointer, and it is closed by pressing cancel on its view model instead of by
    // closeConnectionDialog.
    auto restriction = showConnectionRestrictionDialog(
        context, [] { return std::unique_ptr<ConnectionRestrictionDialogUsecaseIF>(); },
        ServiceLocator::instance().get<GoogleAnalyticsManager>(), tasks);
    settle(50);
    if (auto* dialog = openDialog<ConnectionRestrictionDialog>()) {
        save(dialog, QStringLiteral("dialog_connection_restriction"));
        dialog->viewModel().pressCancelButton();
    }
    waitForTask(std::move(restriction));
    // lzd is fetched but not otherwise used here.
    Q_UNUSED(lzd);
}

// Three rows, the third pinned and nicknamed Hall, each given a different status, pictured before
// and after screen sharing starts.
void renderHistoryRows(QWidget* context, const std::shared_ptr<BackgroundTasks>& tasks,
                       const std::function<void(QWidget*, const QString&)>& save)
{
    const auto lzd = AppLocalizations::of(context);
    const auto list = std::make_shared<ManagedConnectionInfoListState>();
    list->init({entry(2, QStringLiteral("Room E"), QString(), false),
                entry(1, QStringLiteral("Room F"), QString(), false),
                entry(0, QStringLiteral("Room G"), QStringLiteral("Hall"), true)});
    const auto state = std::make_shared<ConnectionStateNotifier>();
    const auto disconnectButton = std::make_shared<DisconnectButtonStateNotifier>();
    // The disconnect button is enabled before any row is built, so every row starts from that
    // state.
    disconnectButton->enable();
    const auto sharing = std::make_shared<ConnectionSharingNotifier>();
    // Every connection callback does nothing; pressing anything in the picture changes no state.
    const auto noRequests =
        ConnectionViewRequests{[](QString) {}, [](QString) {}, [](ManagedConnectionInfo) {}, [] {}, [] {}, [](bool) {}};
    // Builds one view model per item id, and all rows share the same list, notifiers and tasks.
    auto makeRow = [&](int itemId) {
        ConnectionHistoryListItemViewModel::Dependencies deps{list,
                                                              state,
                                                              disconnectButton,
                                                              sharing,
                                                              noRequests,
                                                              nullptr,
                                                              nullptr,
                                                              ServiceLocator::instance().get<AppOptionUseCaseIF>(),
                                                              ServiceLocator::instance().get<GoogleAnalyticsManager>(),
                                                              tasks};
        return std::make_unique<ConnectionHistoryListItemViewModel>(itemId, std::move(deps));
    };
    // The texts go in the order HistoryRowTexts declares them.
    HistoryRowTexts texts{lzd->lzdBtnConnectstart(),
                          lzd->lzdBtnCancel(),
                          lzd->lzdMenuitemDisconnect(),
                          lzd->imxSwbStateConnected(),
                          lzd->lzdBtnShare(),
                          lzd->lzdStrToolBarTlcpStop(),
                          lzd->lzdCapNicknameNickname(),
                          lzd->lzdCapAutoConnectStatusConnect()};
    ProjectorListView view(list, makeRow, texts, lzd->imxSwbHistory(), context);
    // The Window flag turns the child of context into its own top-level window, so it is drawn
    // alone at its own size.
    view.setWindowFlag(Qt::Window);
    view.resize(484, 330);
    view.show();
    // Statuses go by each row's index in the order rows() returns, not in the order init was
    // given: rows.at(0) is connected, rows.at(1) connecting and rows.at(2) failed with the "no
    // projector found" text.
    const auto rows = list->rows();
    list->changeStatus(rows.at(0).index, ConnectionListState::connected, QString());
    list->changeStatus(rows.at(1).index, ConnectionListState::connecting, QString());
    list->changeStatus(rows.at(2).index, ConnectionListState::connectionFailed, lzd->lzdErrStrNoProjectorWasFound());
    settle(100);
    // A failure shows while the pointer is over its row.
    if (view.rows().size() == 3)
        view.rows().at(2)->viewModel().pointerEntered();
    // Past the status line's 100 ms cross-fade.
    settle(150);
    save(&view, QStringLiteral("history_rows"));
    // Only the sharing notifier changes, so the two pictures differ in nothing but the sharing
    // look.
    sharing->setSharingScreen(true);
    settle(50);
    save(&view, QStringLiteral("history_rows_sharing"));
}

// The IP-address tab over fresh notifiers, pictured with an invalid address and then while
// connecting.
void renderAnotherConnection(QWidget* context, const std::shared_ptr<BackgroundTasks>& tasks,
                             const std::function<void(QWidget*, const QString&)>& save)
{
    const auto lzd = AppLocalizations::of(context);
    const auto state = std::make_shared<ConnectionStateNotifier>();
    const auto method = std::make_shared<ConnectionMethodStateNotifier>();
    const auto standby = std::make_shared<ConnectionStandbyStateNotifier>();
    const auto noRequests =
        ConnectionViewRequests{[](QString) {}, [](QString) {}, [](ManagedConnectionInfo) {}, [] {}, [] {}, [](bool) {}};
    auto model = std::make_unique<IpAddressTabViewModel>(
        IpAddressTabViewModel::States{state, method, standby}, noRequests,
        ServiceLocator::instance().get<GoogleAnalyticsManager>(), lzd->lzdMsgIpaddressInvalid());
    Q_UNUSED(tasks);
    AnotherConnectionView view(
        std::move(model), ServiceLocator::instance().get<GoogleAnalyticsManager>(), [] {}, context, context);
    view.setWindowFlag(Qt::Window);
    view.resize(532, 613);
    view.show();
    settle(50);
    // The first part, 300, is beyond 255, the largest value an IPv4 part can hold. The error is
    // pushed through the state below rather than found by validating these parts.
    const QStringList parts{QStringLiteral("300"), QStringLiteral("168"), QStringLiteral("0"), QStringLiteral("10")};
    for (int i = 0; i < parts.size(); ++i)
        view.tab()->field(i)->setText(parts.at(i));
    state->ipAddressConnectionError(lzd->lzdMsgIpaddressInvalid());
    settle(50);
    save(&view, QStringLiteral("another_connection_invalid_address"));
    // Switches to the IP-address method and starts connecting on the same view, without reopening
    // it.
    method->useIPAddressConnection();
    state->connecting();
    settle(50);
    save(&view, QStringLiteral("another_connection_connecting"));
}

} // namespace

// The three parts run in this order and share the tasks. All background work they leave behind is
// waited on before returning.
void renderConnectionScreens(QWidget* context, const std::function<void(QWidget*, const QString&)>& save)
{
    const auto tasks = std::make_shared<BackgroundTasks>(Logger("screens"));
    renderDialogs(context, *tasks, save);
    renderHistoryRows(context, tasks, save);
    renderAnotherConnection(context, tasks, save);
    waitForTask(tasks->waitForAll());
}

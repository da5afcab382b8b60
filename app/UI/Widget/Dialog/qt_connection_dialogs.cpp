/*
 * Implements ConnectionDialogs with Qt widgets over one context widget. Each show method forwards
 * to the free dialog function of the same name with _context. The three connection dialogs each
 * get a new ConnectionManagerRequests over the given manager, plus the shared _tasks, and their
 * int result goes through dialogResult. Window services go to the window driver and the tray
 * manager. _context is a QPointer, so isMounted turns false once that widget is destroyed.
 */
#include "UI/Widget/Dialog/qt_connection_dialogs.h"

#include "UI/State/managed_connection_info_list_state.h"
#include "UI/ViewModel/connection_manager_requests.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "UI/Widget/Dialog/connection_restriction_dialog.h"
#include "UI/Widget/Dialog/keyword_dialog.h"
#include "UI/Widget/Dialog/passphrase_dialog.h"
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"
#include "UI/Widget/Dialog/satisfaction_dialog.h"
#include "Utility/logger.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QSysInfo>
#include <QTimer>

QtConnectionDialogs::QtConnectionDialogs(QWidget* context, std::shared_ptr<WindowDriverIF> window,
                                         std::shared_ptr<SystemTrayManager> tray,
                                         std::shared_ptr<LocationPermissionUsecaseIF> locationPermission,
                                         ConnectionRestrictionDialogViewModel::MakeUsecase makeRestrictionUsecase)
    : _context(context),
      _window(std::move(window)),
      _tray(std::move(tray)),
      _locationPermission(std::move(locationPermission)),
      _makeRestrictionUsecase(std::move(makeRestrictionUsecase))
{
}

bool QtConnectionDialogs::isMounted() const
{
    // QPointer becomes null when the context widget is deleted, so this reports whether dialogs
    // still have a widget to open over.
    return !_context.isNull();
}

std::shared_ptr<const AppLocalizations> QtConnectionDialogs::localizations() const
{
    return AppLocalizations::of(_context);
}

QString QtConnectionDialogs::localeName() const
{
    const LocalizationScope* scope = LocalizationScope::nearest(_context);
    // With no localisation scope above the context, the name is an empty string.
    return scope ? scope->locale().identifier() : QString();
}

QCoro::Task<> QtConnectionDialogs::showNotificationDialogOneButton(DialogType type, QString message)
{
    const bool closed = co_await ::showNotificationDialogOneButton(_context, type, std::move(message));
    // Only the dialog's end matters here; its result is dropped.
    Q_UNUSED(closed);
}

QCoro::Task<bool> QtConnectionDialogs::showNotificationDialogTwoButton(QString message, QString cancelLabel,
                                                                       QString okLabel)
{
    const bool ok = co_await ::showNotificationDialogTwoButton(_context, std::move(message), std::move(cancelLabel),
                                                               std::move(okLabel));
    co_return ok;
}

QCoro::Task<> QtConnectionDialogs::showInternalErrorNotificationDialog(ErrorCode code)
{
    const bool closed = co_await ::showInternalErrorNotificationDialog(_context, code);
    Q_UNUSED(closed);
}

QCoro::Task<> QtConnectionDialogs::showLocationDialog()
{
    const bool closed = co_await ::showLocationDialog(_context);
    Q_UNUSED(closed);
}

QCoro::Task<ConnectionDialogResult> QtConnectionDialogs::dialogResult(QCoro::Task<int> dialog)
{
    const int result = co_await std::move(dialog);
    // Example: 0 gives connected; -1, or any other value, gives closed.
    co_return result == 0 ? ConnectionDialogResult::connected : ConnectionDialogResult::closed;
}

QCoro::Task<ConnectionDialogResult> QtConnectionDialogs::showPassPhraseDialog(PjInfoPtr pjInfo,
                                                                              ConnectionManager& manager)
{
    // _tasks is a member, so connect requests a dialog leaves running outlive the dialog itself.
    return dialogResult(::showPassPhraseDialog(_context, std::move(pjInfo),
                                               std::make_shared<ConnectionManagerRequests>(manager), _tasks));
}

QCoro::Task<ConnectionDialogResult> QtConnectionDialogs::showKeyWordDialog(PjInfoPtr pjInfo, ConnectionManager& manager)
{
    return dialogResult(
        ::showKeyWordDialog(_context, std::move(pjInfo), std::make_shared<ConnectionManagerRequests>(manager), _tasks));
}

QCoro::Task<ConnectionDialogResult> QtConnectionDialogs::showSameConnectionCodeListDialog(
    std::vector<PjInfoPtr> pjInfoList, ConnectionManager& manager)
{
    // The dialog also receives the connection history, which backs its rows' dates and nicknames.
    return dialogResult(::showSameConnectionCodeListDialog(_context, std::move(pjInfoList),
                                                           std::make_shared<ConnectionManagerRequests>(manager),
                                                           connectionHistoryListProvider(), _tasks));
}

QCoro::Task<bool> QtConnectionDialogs::showConnectionRestrictionDialog()
{
    // Each showing receives the use-case factory and the analytics manager from the service
    // locator.
    const bool connect = co_await ::showConnectionRestrictionDialog(
        _context, _makeRestrictionUsecase, ServiceLocator::instance().get<GoogleAnalyticsManager>(), _tasks);
    co_return connect;
}

QCoro::Task<> QtConnectionDialogs::showSatisfactionDialog()
{
    co_await ::showSatisfactionDialog(_context, ServiceLocator::instance().get<GoogleAnalyticsManager>());
}

void QtConnectionDialogs::openAppWindow()
{
    _tray->openAppWindow();
}

// The lambda holds its own copy of the shared pointer, so the window driver stays alive until the
// queued close runs.
void QtConnectionDialogs::closeApplication()
{
    // Queued like the system's close command, so the caller finishes first.
    QTimer::singleShot(0, [window = _window] { window->close(); });
}

void QtConnectionDialogs::runAfterNextFrame(QObject* context, std::function<void()> action)
{
    // Two stages: wait until the window driver reports ready, then one more event-loop turn. The
    // single shot is tied to context, so it is dropped if context is destroyed first.
    _window->whenReady(context, [context, action = std::move(action)] { QTimer::singleShot(0, context, action); });
}

int QtConnectionDialogs::windowsBuildNumber() const
{
    // On any kernel other than Windows NT the build number is 0.
    if (QSysInfo::kernelType() != QLatin1String("winnt"))
        return 0;
    // "10.0.26100": the build is the third part.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    // A version with fewer than three parts, or a non-numeric third part, yields 0.
    return parts.size() >= 3 ? parts[2].toInt() : 0;
}

QCoro::Task<bool> QtConnectionDialogs::isLocationPermissionDenied()
{
    // The check is synchronous; its value is wrapped in a task to fit the interface.
    co_return _locationPermission->isLocationPermissionDenied();
}

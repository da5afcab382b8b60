#pragma once

#include "Entity/connection_dialog_result.h"
#include "Entity/dialog_type.h"
#include "Entity/errror_param.h"
#include "Entity/pj_param.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AppLocalizations;
class ConnectionManager;

// What the connection logic needs of the screens: the main window body's dialogs, its texts
// and locale, and a few window and platform services. Every dialog is modal, closes only
// through its own buttons and completes when it has closed. The Qt screens implement it;
// tests answer it from a script.
class ConnectionDialogs {
public:
    virtual ~ConnectionDialogs() = default;

    // The main window body is still part of the screen; dialogs are shown only while it is.
    virtual bool isMounted() const = 0;
    // The text table of the main window body.
    virtual std::shared_ptr<const AppLocalizations> localizations() const = 0;
    // The UI locale as language, script and country joined by "_" ("en_US").
    virtual QString localeName() const = 0;

    // One OK button.
    virtual QCoro::Task<> showNotificationDialogOneButton(DialogType type, QString message) = 0;
    // Warning with OK and Cancel: true for OK.
    virtual QCoro::Task<bool> showNotificationDialogTwoButton(QString message, QString cancelLabel,
                                                              QString okLabel) = 0;
    // "An application error occurred." and the code's number.
    virtual QCoro::Task<> showInternalErrorNotificationDialog(ErrorCode code) = 0;
    // Location is off, with a link to the system's location privacy settings.
    virtual QCoro::Task<> showLocationDialog() = 0;

    // The connection dialogs connect through the manager and follow its connection state while
    // open.
    virtual QCoro::Task<ConnectionDialogResult> showPassPhraseDialog(PjInfoPtr pjInfo, ConnectionManager& manager) = 0;
    virtual QCoro::Task<ConnectionDialogResult> showKeyWordDialog(PjInfoPtr pjInfo, ConnectionManager& manager) = 0;
    virtual QCoro::Task<ConnectionDialogResult> showSameConnectionCodeListDialog(std::vector<PjInfoPtr> pjInfoList,
                                                                                 ConnectionManager& manager) = 0;
    // The notice before the PC joins a projector's access point: true to connect.
    virtual QCoro::Task<bool> showConnectionRestrictionDialog() = 0;
    virtual QCoro::Task<> showSatisfactionDialog() = 0;

    // Schedules restoring and showing the main window (out of the tray) and returns at once.
    virtual void openAppWindow() = 0;
    // Asks the application window to close; the application exits through its exit handler.
    virtual void closeApplication() = 0;
    // Runs the action once the next frame has been drawn, unless context has gone by then.
    virtual void runAfterNextFrame(QObject* context, std::function<void()> action) = 0;

    // The Windows build number; 0 where there is none.
    virtual int windowsBuildNumber() const = 0;
    // True when the user denied the application the location (for now or for ever).
    virtual QCoro::Task<bool> isLocationPermissionDenied() = 0;
};

#pragma once

#include "UI/ViewModel/connection_dialogs.h"
#include "Utility/async_event.h"
#include "l10n/app_localizations_catalogue.h"

#include <QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <functional>

// The screens as a script: records every dialog asked for (one line each) and answers it after
// a turn of the event loop, as a user would, or through the test's own handler. While the user
// is away the dialogs without a handler stay open until the user is back.
class ScriptedConnectionDialogs : public ConnectionDialogs {
public:
    using ConnectionDialog = std::function<QCoro::Task<ConnectionDialogResult>(PjInfoPtr, ConnectionManager&)>;
    using ListDialog = std::function<QCoro::Task<ConnectionDialogResult>(std::vector<PjInfoPtr>, ConnectionManager&)>;

    bool isMounted() const override { return mounted; }
    std::shared_ptr<const AppLocalizations> localizations() const override { return texts; }
    QString localeName() const override { return QStringLiteral("en_US"); }

    QCoro::Task<> showNotificationDialogOneButton(DialogType type, QString message) override
    {
        asked.append(toString(type) + ": " + message);
        co_await userTurn();
    }
    QCoro::Task<bool> showNotificationDialogTwoButton(QString message, QString cancelLabel, QString okLabel) override
    {
        asked.append("question: " + message + " [" + okLabel + "|" + cancelLabel + "]");
        co_await userTurn();
        co_return questionAnswer;
    }
    QCoro::Task<> showInternalErrorNotificationDialog(ErrorCode code) override
    {
        asked.append("internal error " + QString::number(errorCodeNumber(code)));
        co_await userTurn();
    }
    QCoro::Task<> showLocationDialog() override
    {
        asked.append("location");
        co_await userTurn();
    }
    QCoro::Task<ConnectionDialogResult> showPassPhraseDialog(PjInfoPtr pjInfo, ConnectionManager& manager) override
    {
        asked.append("passphrase " + pjInfo->name);
        const ConnectionDialogResult result = co_await answer(passPhraseDialog, pjInfo, manager);
        co_return result;
    }
    QCoro::Task<ConnectionDialogResult> showKeyWordDialog(PjInfoPtr pjInfo, ConnectionManager& manager) override
    {
        asked.append("keyword " + pjInfo->name);
        const ConnectionDialogResult result = co_await answer(keyWordDialog, pjInfo, manager);
        co_return result;
    }
    QCoro::Task<ConnectionDialogResult> showSameConnectionCodeListDialog(std::vector<PjInfoPtr> pjInfoList,
                                                                         ConnectionManager& manager) override
    {
        asked.append("same code list " + QString::number(pjInfoList.size()));
        if (!listDialog) {
            co_await userTurn();
            co_return ConnectionDialogResult::closed;
        }
        const ConnectionDialogResult result = co_await listDialog(std::move(pjInfoList), manager);
        co_return result;
    }
    QCoro::Task<bool> showConnectionRestrictionDialog() override
    {
        asked.append("restriction");
        co_await userTurn();
        co_return restrictionAnswer;
    }
    QCoro::Task<> showSatisfactionDialog() override
    {
        asked.append("satisfaction survey");
        co_await userTurn();
    }

    void openAppWindow() override { ++windowOpens; }
    void closeApplication() override { ++closeRequests; }
    void runAfterNextFrame(QObject* context, std::function<void()> action) override
    {
        QTimer::singleShot(0, context, std::move(action));
    }
    int windowsBuildNumber() const override { return buildNumber; }
    QCoro::Task<bool> isLocationPermissionDenied() override
    {
        asked.append("location permission query");
        co_return locationDenied;
    }

    // The dialogs asked for since the last call.
    QStringList take() { return std::exchange(asked, {}); }

    bool mounted = true;
    std::shared_ptr<const AppLocalizations> texts{newAppLocalizations(u"en")};
    QStringList asked;
    bool questionAnswer = true;
    bool restrictionAnswer = true;
    ConnectionDialog passPhraseDialog;
    ConnectionDialog keyWordDialog;
    ListDialog listDialog;
    int windowOpens = 0;
    int closeRequests = 0;
    int buildNumber = 19045;
    bool locationDenied = false;
    // Set by the test when the user comes back; none while the user answers at once.
    std::shared_ptr<AsyncEvent> userBack;
    // Dialogs waiting for the user now: a test lets them end before the manager goes, as the
    // window closes its dialogs before the exit ends.
    int waitingForUser = 0;

private:
    QCoro::Task<> userTurn()
    {
        ++waitingForUser;
        if (const auto back = userBack)
            co_await back->wait();
        else
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --waitingForUser;
    }
    QCoro::Task<ConnectionDialogResult> answer(const ConnectionDialog& script, PjInfoPtr pjInfo,
                                               ConnectionManager& manager)
    {
        if (!script) {
            co_await userTurn();
            co_return ConnectionDialogResult::closed;
        }
        const ConnectionDialogResult result = co_await script(std::move(pjInfo), manager);
        co_return result;
    }
};

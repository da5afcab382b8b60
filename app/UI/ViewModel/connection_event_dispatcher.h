#pragma once

#include "Entity/connection_dialog_result.h"
#include "Entity/connection_notice.h"
#include "Model/UseCaseInterface/vexa_utils_use_case_interface.h"
#include "UI/State/file_receive_callbacks.h"
#include "UI/ViewModel/connection_request_arbiter.h"
#include "UI/ViewModel/connection_session.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ConnectionManager;

// The connection manager's event dispatcher: every connection notice becomes states, dialogs,
// history rows, the whiteboard run, analytics and the re-issue of a parked request.
class ConnectionEventDispatcher {
public:
    static constexpr std::chrono::milliseconds kDisconnectButtonDelay{4000};
    static constexpr std::chrono::milliseconds kAddHistoryDelayAfterShow{1200};
    static constexpr std::chrono::milliseconds kAddHistoryDelayForIpAddress{500};
    static constexpr int kKeywordErrorLimit = 3;

    // The connection dialogs connect through the manager, which is handed to them.
    ConnectionEventDispatcher(ConnectionSession& session, ConnectionRequestArbiter& requests,
                              ConnectionManager& manager);

    // Every connection notice; completes when it and the notices its handling sent are handled.
    QCoro::Task<> callbackManageConnectionView(ConnectionNotice notice);
    // Why a connection ended; completes when its dialog, if any, was closed.
    QCoro::Task<> callbackDisconnectReasonDialog(DisconnectReason reason);

private:
    class FileReceiveNotices;
    friend class FileReceiveNotices;

    struct ConnectionDialogKind {
        // For log lines.
        const char* name;
        QString screenName;
        // Dispatched when the notice lacks the dialog's argument.
        ErrorCode missingArgument;
    };

    QCoro::Task<> handleNotice(const ConnectionNotice& notice, bool& stop);
    QCoro::Task<> handleConnected(const ConnectionNotice& notice, bool& stop);
    QCoro::Task<> handleDisconnected();
    QCoro::Task<> updateHistoryRow(const ConnectionNotice& notice, bool keywordAttemptEnded);
    QCoro::Task<> reissueStandbyRequest();
    QCoro::Task<> waitDisconnectButtonDelay();
    QCoro::Task<> dispatchInternalError(ErrorCode code);
    // The dialog's answer under its analytics screen name; none when the exit began first.
    template <class T>
    QCoro::Task<std::optional<T>> withScreenName(QString screenName, std::function<QCoro::Task<T>()> show);
    // One connection dialog of a kind at a time: while it is open another notice for it is
    // dropped. None when it was not shown (already open, argument missing, screens gone).
    QCoro::Task<std::optional<ConnectionDialogResult>> showConnectionDialog(
        bool& isShowing, ConnectionDialogKind kind, bool hasArgument,
        std::function<QCoro::Task<ConnectionDialogResult>()> show);
    void _closeManageConnectionView();
    void _sendConnectionFailedGA(ConnectFailedStatusGA kind, bool isManual);
    // Leaves the projector's access point; the exit releases the engine only after the
    // handlers, so a dialog it closed still leaves it.
    void disconnectWLAN();
    // The whiteboard run of a connected projector.
    QCoro::Task<> _startFileReceive(PjInfoPtr pjInfo);

    ConnectionSession& _session;
    ConnectionRequestArbiter& _requests;
    ConnectionManager& _manager;
    const ConnectionNoticeDispatch _dispatch;
    bool _isShowingPassPhraseDialog = false;
    bool _isShowingKeyWordDialog = false;
    bool _isShowingConnectionListDialog = false;
    int _keywordErrorCount = 0;
    std::shared_ptr<FileReceiveNotices> _fileReceiveNotices;
};

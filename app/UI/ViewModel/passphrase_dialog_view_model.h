#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/connection_requests.h"
#include "Utility/background_tasks.h"

#include <QObject>
#include <QPointer>

// The passphrase dialog's logic: Connect while a passphrase is typed, an attempt that joins the
// access point with it, a retry after a failed Wi-Fi change, and Cancel that cancels a running
// attempt before the dialog closes. The passphrase is handed on as typed and kept nowhere else.
class PassPhraseDialogViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 63;
    static constexpr int kSubmitDelayMs = 100;

    PassPhraseDialogViewModel(PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests, BackgroundTasks& tasks,
                              QObject* parent = nullptr);

    bool isConnectButtonEnabled() const { return _isConnectButtonEnabled; }
    bool isCancelButtonEnabled() const { return _isCancelButtonEnabled; }
    bool isInputEnabled() const { return _isInputEnabled; }
    bool isSavePassphrase() const { return _isSavePassphrase; }
    bool isConnecting() const { return _isConnecting; }
    bool isWifiChangeErrorShown() const;

    void passphraseChanged(bool isEmpty);
    void checkBoxChanged(bool value);
    // The field's text at the moment of the press.
    void pressConnectButton(const QString& passphrase);
    void pressCancelButton();

signals:
    void changed();
    void closeRequested(int result);

private:
    static QCoro::Task<> joinAfterDelay(QPointer<PassPhraseDialogViewModel> self, QString passphrase);
    static QCoro::Task<> cancelAfterDelay(QPointer<PassPhraseDialogViewModel> self);
    void onConnectionState(const ConnectionState::Ptr& next);

    PjInfoPtr _pjInfo;
    std::shared_ptr<ConnectionRequests> _requests;
    BackgroundTasks& _tasks;
    bool _isConnectButtonEnabled = false;
    bool _isCancelButtonEnabled = true;
    bool _isInputEnabled = true;
    bool _isSavePassphrase = true;
    bool _isConnecting = false;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};

/*
 * Keeps the passphrase dialog's button and input flags and emits changed after each change.
 * Connect and Cancel set their flags at once and then start a delayed task on the shared
 * BackgroundTasks. The tasks are static and hold only a QPointer, so they stop if the dialog
 * object is gone when the delay ends. How the dialog closes is decided only by the
 * connection-state listener and by Cancel while idle.
 */
#include "UI/ViewModel/passphrase_dialog_view_model.h"

#include <QCoroTimer>

#include <chrono>

PassPhraseDialogViewModel::PassPhraseDialogViewModel(PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                                     BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), _pjInfo(std::move(pjInfo)), _requests(std::move(requests)), _tasks(tasks)
{
    _listener = _requests->connectionState()->addListener(
        [this](const auto&, const ConnectionState::Ptr& next) { onConnectionState(next); });
}

bool PassPhraseDialogViewModel::isWifiChangeErrorShown() const
{
    // Read from the shared state on every call rather than stored here.
    return _requests->connectionState()->state()->kind() == ConnectionState::Case::wifiChangeError;
}

void PassPhraseDialogViewModel::passphraseChanged(bool isEmpty)
{
    // Only emptiness is tracked here; the text stays in the field until the press.
    _isConnectButtonEnabled = !isEmpty;
    emit changed();
}

void PassPhraseDialogViewModel::checkBoxChanged(bool value)
{
    _isSavePassphrase = value;
    emit changed();
}

void PassPhraseDialogViewModel::pressConnectButton(const QString& passphrase)
{
    // Refuses a second press while an attempt runs, and an empty field even if the flag is stale.
    if (!_isConnectButtonEnabled || passphrase.isEmpty())
        return;
    _isConnectButtonEnabled = false;
    _isInputEnabled = false;
    _isConnecting = true;
    emit changed();
    _tasks.start(joinAfterDelay(this, passphrase), "passphrase dialog join");
}

QCoro::Task<> PassPhraseDialogViewModel::joinAfterDelay(QPointer<PassPhraseDialogViewModel> self, QString passphrase)
{
    // self is checked after the delay because the dialog may be destroyed while it sleeps.
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSubmitDelayMs));
    if (!self)
        co_return;
    // Copied first: the dialog may close while the attempt runs.
    const auto requests = self->_requests;
    const auto pjInfo = self->_pjInfo;
    const bool save = self->_isSavePassphrase;
    // The result is not used; the outcome arrives through the connection-state listener.
    const int result = co_await requests->startSimpleAPConnect(pjInfo, std::move(passphrase), save);
    Q_UNUSED(result);
}

void PassPhraseDialogViewModel::pressCancelButton()
{
    if (!_isCancelButtonEnabled)
        return;
    // With no attempt running, Cancel closes the dialog at once with -1.
    if (!_isConnecting) {
        emit closeRequested(-1);
        return;
    }
    // The dialog closes once the cancel has been carried out.
    _isCancelButtonEnabled = false;
    emit changed();
    _tasks.start(cancelAfterDelay(this), "passphrase dialog cancel");
}

QCoro::Task<> PassPhraseDialogViewModel::cancelAfterDelay(QPointer<PassPhraseDialogViewModel> self)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSubmitDelayMs));
    // The cancel is sent only if the dialog still exists after the delay.
    if (self)
        self->_requests->cancelConnect();
}

void PassPhraseDialogViewModel::onConnectionState(const ConnectionState::Ptr& next)
{
    switch (next->kind()) {
    case ConnectionState::Case::connected:
        _isConnecting = false;
        emit closeRequested(0);
        break;
    case ConnectionState::Case::connectionCodeError:
    case ConnectionState::Case::connectionError:
    case ConnectionState::Case::canceled:
        // Failures close the dialog only if this dialog started an attempt; while it is idle, such
        // states leave it open.
        if (_isConnecting) {
            _isConnecting = false;
            emit closeRequested(-1);
        }
        break;
    case ConnectionState::Case::wifiChangeError:
        // A failed Wi-Fi change reopens input and Connect for another try, and the dialog stays
        // open.
        _isConnectButtonEnabled = true;
        _isInputEnabled = true;
        _isConnecting = false;
        break;
    default: break;
    }
    // changed is emitted for every state kind, including the ones that change nothing here.
    emit changed();
}

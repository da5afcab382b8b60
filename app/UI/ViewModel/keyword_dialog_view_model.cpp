/*
 * Logic of the keyword dialog: it gathers the keyword boxes, enables OK once every box is filled,
 * and starts the connection attempt after a short delay as a background task. The shared
 * connection state then drives the outcome: success closes the dialog with 0, an error during its
 * attempt closes it with -1, and a keyword error re-enables Cancel and clears the boxes for
 * another try.
 */
#include "UI/ViewModel/keyword_dialog_view_model.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

KeyWordDialogViewModel::KeyWordDialogViewModel(PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                               BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), _pjInfo(std::move(pjInfo)), _requests(std::move(requests)), _tasks(tasks)
{
    _listener = _requests->connectionState()->addListener(
        [this](const auto&, const ConnectionState::Ptr& next) { onConnectionState(next); });
}

bool KeyWordDialogViewModel::isKeywordErrorShown() const
{
    // The error is hidden while this dialog's own attempt is running, even if the state still
    // holds an earlier keyword error.
    return !_isConnecting && _requests->connectionState()->state()->kind() == ConnectionState::Case::keywordError;
}

void KeyWordDialogViewModel::keywordChanged(const QStringList& boxes)
{
    _boxes = boxes;
    // OK needs exactly kBoxes boxes, each of them non-empty.
    _isOkButtonEnabled = boxes.size() == kBoxes &&
                         std::all_of(boxes.begin(), boxes.end(), [](const QString& box) { return !box.isEmpty(); });
    emit changed();
}

void KeyWordDialogViewModel::pressOkButton()
{
    if (!_isOkButtonEnabled)
        return;
    // Both buttons are disabled until the attempt ends. A keyword error re-enables only Cancel; OK
    // comes back through keywordChanged.
    _isOkButtonEnabled = false;
    _isCancelButtonEnabled = false;
    _isConnecting = true;
    emit changed();
    // The task gets a guarded pointer, so a dialog destroyed during the delay ends the task
    // without using freed members.
    _tasks.start(connectAfterDelay(this), "keyword dialog connect");
}

QCoro::Task<> KeyWordDialogViewModel::connectAfterDelay(QPointer<KeyWordDialogViewModel> self)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSubmitDelayMs));
    // The dialog has gone during the delay, so nothing is started.
    if (!self)
        co_return;
    // Everything the attempt needs is copied first: the dialog may close while it runs.
    const auto requests = self->_requests;
    const auto pjInfo = self->_pjInfo;
    const QString keyword = self->_boxes.join(QString());
    // The wait uses only local copies, so nothing here touches the dialog after it resumes.
    const int result = co_await requests->startConnect(pjInfo, keyword);
    Q_UNUSED(result);
}

void KeyWordDialogViewModel::pressCancelButton()
{
    // Cancel does nothing while an attempt is running.
    if (_isCancelButtonEnabled)
        emit closeRequested(-1);
}

void KeyWordDialogViewModel::onConnectionState(const ConnectionState::Ptr& next)
{
    switch (next->kind()) {
    // Any connected state closes the dialog with 0, whether or not this dialog started the
    // attempt.
    case ConnectionState::Case::connected:
        _isConnecting = false;
        emit closeRequested(0);
        break;
    case ConnectionState::Case::connectionError:
        // Errors that did not come from this dialog's attempt leave it open.
        if (_isConnecting) {
            _isConnecting = false;
            emit closeRequested(-1);
        }
        break;
    case ConnectionState::Case::keywordError:
        _isConnecting = false;
        _isCancelButtonEnabled = true;
        // The view clears its boxes; OK stays disabled until new input arrives through
        // keywordChanged.
        emit keywordCleared();
        break;
    default: break;
    }
    emit changed();
}

#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/connection_requests.h"
#include "Utility/background_tasks.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

// The keyword dialog's logic: OK while all four boxes hold a digit, one connect attempt at a
// time with the typed keyword, and the connection state deciding how the dialog ends.
class KeyWordDialogViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kBoxes = 4;
    static constexpr int kSubmitDelayMs = 100;

    KeyWordDialogViewModel(PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests, BackgroundTasks& tasks,
                           QObject* parent = nullptr);

    bool isOkButtonEnabled() const { return _isOkButtonEnabled; }
    bool isCancelButtonEnabled() const { return _isCancelButtonEnabled; }
    bool isConnecting() const { return _isConnecting; }
    // The mismatch line: the last state was a keyword error and no attempt runs.
    bool isKeywordErrorShown() const;

    // Every change of any box, with the four texts in box order.
    void keywordChanged(const QStringList& boxes);
    void pressOkButton();
    void pressCancelButton();

signals:
    void changed();
    // The boxes are to be emptied and box 1 focused.
    void keywordCleared();
    // 0 connected, -1 otherwise.
    void closeRequested(int result);

private:
    static QCoro::Task<> connectAfterDelay(QPointer<KeyWordDialogViewModel> self);
    void onConnectionState(const ConnectionState::Ptr& next);

    PjInfoPtr _pjInfo;
    std::shared_ptr<ConnectionRequests> _requests;
    BackgroundTasks& _tasks;
    QStringList _boxes;
    bool _isOkButtonEnabled = false;
    bool _isCancelButtonEnabled = true;
    bool _isConnecting = false;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};

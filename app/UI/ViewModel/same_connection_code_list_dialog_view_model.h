#pragma once

#include "UI/State/managed_connection_info_list_state.h"
#include "UI/State/subscription.h"
#include "UI/ViewModel/connection_requests.h"
#include "Utility/background_tasks.h"

#include <QObject>
#include <QPointer>

#include <vector>

// The choice among projectors that share one connection code. The choice is a name: projectors
// of equal name are chosen together and OK connects to the first of them.
class SameConnectionCodeListDialogViewModel : public QObject {
    Q_OBJECT
public:
    // What a row shows of a projector, from the first history row of the same name.
    struct Row {
        QString pjName;
        QString lastConnectionDate;
        QString nickname;
        bool isSelected = false;
    };

    SameConnectionCodeListDialogViewModel(std::vector<PjInfoPtr> pjInfoList,
                                          std::shared_ptr<ConnectionRequests> requests,
                                          std::shared_ptr<ManagedConnectionInfoListState> history,
                                          BackgroundTasks& tasks, QObject* parent = nullptr);

    bool isOkButtonEnabled() const { return _isOkButtonEnabled; }
    bool isCancelButtonEnabled() const { return _isCancelButtonEnabled; }
    const QString& selectedPjName() const { return _selectedPjName; }
    QList<Row> rows() const;

    void select(int position);
    void pressOkButton();
    void pressCancelButton();

signals:
    void changed();
    void closeRequested(int result);

private:
    static QCoro::Task<> connectTo(std::shared_ptr<ConnectionRequests> requests, PjInfoPtr pjInfo);
    void onConnectionState(const ConnectionState::Ptr& next);

    std::vector<PjInfoPtr> _pjInfoList;
    std::shared_ptr<ConnectionRequests> _requests;
    std::shared_ptr<ManagedConnectionInfoListState> _history;
    BackgroundTasks& _tasks;
    bool _isOkButtonEnabled = true;
    bool _isCancelButtonEnabled = true;
    QString _selectedPjName;
    // Last, so each listener ends before the members it uses.
    Subscription _stateListener;
    Subscription _historyListener;
};

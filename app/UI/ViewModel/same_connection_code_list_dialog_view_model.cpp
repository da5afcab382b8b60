/*
 * Shows projectors that share one connection code, each row enriched from the history list, and
 * connects to the chosen one. The selection is kept by name. It is set on construction and by
 * select, and pressOkButton resolves it back to a projector. Two listeners keep the dialog in
 * step: history changes re-emit changed, and connection states close it or re-enable OK.
 */
#include "UI/ViewModel/same_connection_code_list_dialog_view_model.h"

SameConnectionCodeListDialogViewModel::SameConnectionCodeListDialogViewModel(
    std::vector<PjInfoPtr> pjInfoList, std::shared_ptr<ConnectionRequests> requests,
    std::shared_ptr<ManagedConnectionInfoListState> history, BackgroundTasks& tasks, QObject* parent)
    : QObject(parent),
      _pjInfoList(std::move(pjInfoList)),
      _requests(std::move(requests)),
      _history(std::move(history)),
      _tasks(tasks)
{
    // The first projector starts selected. With an empty list nothing is selected, and OK finds no
    // match and does nothing.
    if (!_pjInfoList.empty())
        _selectedPjName = _pjInfoList.front()->name;
    _stateListener = _requests->connectionState()->addListener(
        [this](const auto&, const ConnectionState::Ptr& next) { onConnectionState(next); });
    // Any history change only re-emits changed, so the rows are rebuilt when the view next asks
    // for them.
    _historyListener = _history->addListener([this](const auto&, const auto&) { emit changed(); });
}

QList<SameConnectionCodeListDialogViewModel::Row> SameConnectionCodeListDialogViewModel::rows() const
{
    QList<Row> rows;
    for (const auto& pjInfo : _pjInfoList) {
        Row row{pjInfo->name, {}, {}, pjInfo->name == _selectedPjName};
        // The history is scanned in full for each projector, and the first row with the same name
        // wins. Example: two history rows named "PJ-A" give the date and nickname of the earlier
        // one.
        for (const auto& entry : _history->rows()) {
            if (entry.connectionHistoryInfo.pjName == pjInfo->name) {
                row.lastConnectionDate = entry.connectionHistoryInfo.lastConnectionDate;
                row.nickname = entry.connectionHistoryInfo.nickname;
                break;
            }
        }
        rows.append(row);
    }
    return rows;
}

void SameConnectionCodeListDialogViewModel::select(int position)
{
    // An index outside the list is ignored and the selection stays as it was.
    if (position < 0 || position >= int(_pjInfoList.size()))
        return;
    _selectedPjName = _pjInfoList.at(position)->name;
    emit changed();
}

void SameConnectionCodeListDialogViewModel::pressOkButton()
{
    if (!_isOkButtonEnabled)
        return;
    // Equal names select the same projector, and the first of them in list order is the one
    // connected.
    const auto chosen = std::find_if(_pjInfoList.begin(), _pjInfoList.end(),
                                     [this](const PjInfoPtr& pjInfo) { return pjInfo->name == _selectedPjName; });
    if (chosen == _pjInfoList.end())
        return;
    // OK stays off until a failed Wi-Fi change turns it back on.
    _isOkButtonEnabled = false;
    emit changed();
    _tasks.start(connectTo(_requests, *chosen), "projector list connect");
}

QCoro::Task<> SameConnectionCodeListDialogViewModel::connectTo(std::shared_ptr<ConnectionRequests> requests,
                                                               PjInfoPtr pjInfo)
{
    // No connection code is passed. The result is ignored; the outcome comes through the
    // connection-state listener.
    const int result = co_await requests->startConnect(std::move(pjInfo), std::nullopt);
    Q_UNUSED(result);
}

void SameConnectionCodeListDialogViewModel::pressCancelButton()
{
    if (!_isCancelButtonEnabled)
        return;
    // Cancel closes at once with -1 and does not call cancelConnect.
    _isCancelButtonEnabled = false;
    emit changed();
    emit closeRequested(-1);
}

void SameConnectionCodeListDialogViewModel::onConnectionState(const ConnectionState::Ptr& next)
{
    switch (next->kind()) {
    case ConnectionState::Case::connected: emit closeRequested(0); break;
    case ConnectionState::Case::connectionError: emit closeRequested(-1); break;
    case ConnectionState::Case::wifiChangeError:
        _isOkButtonEnabled = true;
        emit changed();
        break;
    // A connection-code error or a cancel lands here and leaves the dialog open with OK still
    // disabled.
    default: break;
    }
}

#pragma once

#include "UI/ViewModel/same_connection_code_list_dialog_view_model.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"

#include <QCoroTask>

class DialogButtonWin;
class QRadioButton;
class QVBoxLayout;

// Lists the projectors that share the typed connection code, each with what the history knows
// of it, and connects to the chosen one.
class SameConnectionCodeListDialog : public NotificationDialog {
    Q_OBJECT
public:
    SameConnectionCodeListDialog(QWidget* context, std::vector<PjInfoPtr> pjInfoList,
                                 std::shared_ptr<ConnectionRequests> requests,
                                 std::shared_ptr<ManagedConnectionInfoListState> history, BackgroundTasks& tasks);

    SameConnectionCodeListDialogViewModel& viewModel() { return *_viewModel; }
    QList<QRadioButton*> radioButtons() const { return _radios; }

protected:
    // The chosen row, or the first one while none is chosen.
    QWidget* firstControl() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void rebuildRows(const QList<SameConnectionCodeListDialogViewModel::Row>& rows);
    // Whether two lists show the same projectors with the same dates and nicknames.
    static bool sameContent(const QList<SameConnectionCodeListDialogViewModel::Row>& a,
                            const QList<SameConnectionCodeListDialogViewModel::Row>& b);

    SameConnectionCodeListDialogViewModel* _viewModel;
    QVBoxLayout* _rows;
    QList<QRadioButton*> _radios;
    QList<SameConnectionCodeListDialogViewModel::Row> _shownRows;
    QString _hint;
    DialogButtonWin* _ok;
    DialogButtonWin* _cancel;
};

// 0 once the chosen projector is connected, -1 otherwise.
QCoro::Task<int> showSameConnectionCodeListDialog(QWidget* context, std::vector<PjInfoPtr> pjInfoList,
                                                  std::shared_ptr<ConnectionRequests> requests,
                                                  std::shared_ptr<ManagedConnectionInfoListState> history,
                                                  BackgroundTasks& tasks);

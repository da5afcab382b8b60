#pragma once

#include "UI/ViewModel/passphrase_dialog_view_model.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"

#include <QCoroTask>

class DialogButtonWin;
class QLineEdit;
class QStackedWidget;
class WrappedCheckBox;

// Asks for the passphrase of a projector's access point. The field shows bullets only and its
// text goes nowhere but to the join request.
class PassPhraseDialog : public NotificationDialog {
    Q_OBJECT
public:
    PassPhraseDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                     BackgroundTasks& tasks);

    PassPhraseDialogViewModel& viewModel() { return *_viewModel; }
    QLineEdit* field() const { return _field; }

protected:
    QWidget* firstControl() const override;

private:
    void render();

    PassPhraseDialogViewModel* _viewModel;
    QLineEdit* _field;
    QStackedWidget* _status;
    WrappedCheckBox* _save;
    DialogButtonWin* _connect;
    DialogButtonWin* _cancel;
};

// Opens the passphrase dialog for the projector; 0 once connected, -1 otherwise.
QCoro::Task<int> showPassPhraseDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                      BackgroundTasks& tasks);

#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/satisfaction_dialog_view_model.h"

#include <QCoroTask>
#include <QDialog>

class DialogButtonWin;
class SvgButton;
class WrappedCheckBox;

// The five-level satisfaction survey. It closes only through Send or Close.
class SatisfactionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{455, 343};

    SatisfactionDialog(QWidget* context, std::shared_ptr<SatisfactionDialogViewModel> viewModel);

    void reject() override;

private:
    void showAnswer(const SatisfactionAnswer& answer);

    std::shared_ptr<SatisfactionDialogViewModel> _viewModel;
    QList<SvgButton*> _levels;
    WrappedCheckBox* _doNotShow = nullptr;
    DialogButtonWin* _send = nullptr;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};

// Shows the survey over the context's window with a flag store of its own, made by the
// factory the start-up registers; completes when the dialog has closed.
QCoro::Task<> showSatisfactionDialog(QWidget* context, std::shared_ptr<GoogleAnalyticsManager> analytics);

/*
 * Builds the passphrase dialog: a password field capped at the view model's maximum length, a
 * three-page status stack, a save checkbox, and Connect and Cancel. Edits tell the view model only
 * whether the field is empty; the text itself reaches the model only through pressConnectButton,
 * from Return or the Connect action. The model's changed signal drives render, which sets the
 * button actions, enables or disables the field and checkbox, and picks the status page.
 * closeRequested ends the dialog with the model's result.
 */
#include "UI/Widget/Dialog/passphrase_dialog.h"

#include "UI/Widget/Dialog/connection_dialog_run.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/connecting_line.h"
#include "UI/Widget/wrapped_check_box.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The order matches the addWidget calls on _status: 0 blank, 1 connecting line, 2 failure label.
enum StatusPage { kNone, kConnecting, kFailed };

} // namespace

PassPhraseDialog::PassPhraseDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                   BackgroundTasks& tasks)
    : NotificationDialog(context, new QWidget),
      _viewModel(new PassPhraseDialogViewModel(std::move(pjInfo), std::move(requests), tasks, this))
{
    setObjectName(QStringLiteral("PassPhraseDialog"));
    const auto lzd = AppLocalizations::of(context);
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* caption = new QLabel(lzd->lzdMsgSoftapPassInput());
    caption->setWordWrap(true);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
    column->addWidget(caption);

    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("passphraseField"));
    _field->setEchoMode(QLineEdit::Password);
    // QLineEdit truncates typed or pasted text at this length.
    _field->setMaxLength(PassPhraseDialogViewModel::kMaxLength);
    // No prediction, no learning and no autocorrection of what is typed here.
    _field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase);
    _field->setAccessibleName(lzd->lzdMsgSoftapPassInput());
    // Every character shows as a bullet, U+2022.
    _field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 6px;"
                                         " font-size: 14px; background: white; lineedit-password-character: 8226; }"
                                         "QLineEdit:focus { border: 2px solid %2; }"
                                         "QLineEdit:disabled { background: %3; }")
                              .arg(AppTheme::kDivider.name(), AppTheme::kAccent.name(), AppTheme::kDialogStrip.name()));
    connect(_field, &QLineEdit::textChanged, _viewModel,
            [this](const QString& text) { _viewModel->passphraseChanged(text.isEmpty()); });
    // Return reads the field at that moment and starts the attempt with it, as the Connect action
    // does.
    connect(_field, &QLineEdit::returnPressed, this, [this] { _viewModel->pressConnectButton(_field->text()); });
    column->addWidget(_field);

    _status = new QStackedWidget;
    _status->addWidget(new QWidget);
    _status->addWidget(new ConnectingLine(lzd->lzdCapAutoConnectStatusConnect()));
    auto* failed = new QLabel(lzd->lzdErrFailConnectPrj());
    failed->setObjectName(QStringLiteral("passphraseError"));
    failed->setAlignment(Qt::AlignCenter);
    failed->setWordWrap(true);
    failed->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kErrorText.name()));
    _status->addWidget(failed);
    // With a fixed height the dialog keeps one size whichever status page shows.
    _status->setFixedHeight(36);
    column->addWidget(_status);

    // The checkbox starts from the choice the view model already holds.
    _save = new WrappedCheckBox(lzd->lzdMsgSoftapPassDonotShow(), _viewModel->isSavePassphrase());
    _save->setObjectName(QStringLiteral("savePassphrase"));
    connect(_save, &WrappedCheckBox::toggled, _viewModel, &PassPhraseDialogViewModel::checkBoxChanged);
    column->addWidget(_save);

    _connect = new DialogOkButtonWin({}, lzd->lzdBtnConnectstart());
    _connect->setObjectName(QStringLiteral("okButton"));
    _cancel = new DialogCancelButtonWin({}, lzd->lzdBtnCancel());
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    for (auto* button : {_connect, _cancel})
        button->setAutoDefault(false);
    addButtonPair(_connect, _cancel);

    connect(_viewModel, &PassPhraseDialogViewModel::changed, this, &PassPhraseDialog::render);
    connect(_viewModel, &PassPhraseDialogViewModel::closeRequested, this,
            [this](int result) { closeConnectionDialog(this, result); });
    render();
}

QWidget* PassPhraseDialog::firstControl() const
{
    return _field;
}

void PassPhraseDialog::render()
{
    _connect->setAction(_viewModel->isConnectButtonEnabled()
                            ? std::function<void()>([this] { _viewModel->pressConnectButton(_field->text()); })
                            : std::function<void()>());
    _cancel->setAction(_viewModel->isCancelButtonEnabled()
                           ? std::function<void()>([this] { _viewModel->pressCancelButton(); })
                           : std::function<void()>());
    // The field takes the focus back only when it comes back after an attempt, to be corrected;
    // otherwise the focus stays where the user put it.
    const bool reenabled = _viewModel->isInputEnabled() && !_field->isEnabled();
    // This must come after reenabled is read, because reenabled compares the field's state from
    // before this change.
    _field->setEnabled(_viewModel->isInputEnabled());
    _save->setEnabled(_viewModel->isInputEnabled());
    // The constructor's render runs before the dialog is shown, so the focus is not moved then.
    if (reenabled && isVisible())
        _field->setFocus();
    // Connecting wins over the failure line when both are reported.
    _status->setCurrentIndex(_viewModel->isConnecting()             ? kConnecting
                             : _viewModel->isWifiChangeErrorShown() ? kFailed
                                                                    : kNone);
}

QCoro::Task<int> showPassPhraseDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                      BackgroundTasks& tasks)
{
    auto* dialog = new PassPhraseDialog(context, std::move(pjInfo), std::move(requests), tasks);
    // The dialog's result passes through unchanged for dialogResult to interpret.
    const int result = co_await runConnectionDialog(dialog);
    co_return result;
}

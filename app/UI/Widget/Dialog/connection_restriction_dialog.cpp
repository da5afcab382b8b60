/*
 * Builds the connection-restriction dialog on the icon-less NotificationDialog, with its own title
 * row, a message, a do-not-show-again check box and an OK/Cancel pair. The check box toggles and
 * both button presses go only to the view model. The dialog closes when the view model emits
 * closeRequested, with Accepted for connect and Rejected otherwise, and
 * showConnectionRestrictionDialog turns that into a bool through runNotificationDialog.
 */
#include "UI/Widget/Dialog/connection_restriction_dialog.h"

#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/wrapped_check_box.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ConnectionRestrictionDialog::ConnectionRestrictionDialog(QWidget* context,
                                                         ConnectionRestrictionDialogViewModel::MakeUsecase makeUsecase,
                                                         std::shared_ptr<GoogleAnalyticsManager> analytics,
                                                         BackgroundTasks& tasks)
    : NotificationDialog(context, new QWidget),
      _viewModel(new ConnectionRestrictionDialogViewModel(std::move(makeUsecase), std::move(analytics), tasks, this))
{
    setObjectName(QStringLiteral("ConnectionRestrictionDialog"));
    const auto lzd = AppLocalizations::of(context);
    // The base got an empty QWidget as content, and it is filled here through content(); the
    // information icon sits in the title row instead of the base's icon slot.
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* title = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/information.png"))));
    title->addWidget(icon);
    auto* caption = new QLabel(lzd->lzdCapConnectionRestriction());
    caption->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    title->addWidget(caption, 1);
    column->addLayout(title);

    // Both messages go into one wrapped label, separated by a newline.
    auto* body =
        dialogMessageLabel(lzd->lzdMsgConnectDirectly() + QLatin1Char('\n') + lzd->lzdMsgRecommendSameNetowork());
    column->addWidget(body);

    // Starts unchecked, and each toggle reports the new state to checkBoxChanged.
    auto* notAgain = new WrappedCheckBox(lzd->lzdMsgSoftapPassDefaultDonotShow(), false);
    notAgain->setObjectName(QStringLiteral("notShowAgain"));
    connect(notAgain, &WrappedCheckBox::toggled, _viewModel, &ConnectionRestrictionDialogViewModel::checkBoxChanged);
    column->addWidget(notAgain);

    // The buttons do not call done() themselves; they only notify the view model, and closing
    // waits for closeRequested.
    auto* ok = new DialogOkButtonWin([this] { _viewModel->pressOKButton(); }, lzd->lzdBtnOk());
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new DialogCancelButtonWin([this] { _viewModel->pressCancelButton(); }, lzd->lzdBtnCancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    addButtonPair(ok, cancel);

    // The dialog's only exit: a true connect gives Accepted, which runNotificationDialog returns
    // as true.
    connect(_viewModel, &ConnectionRestrictionDialogViewModel::closeRequested, this,
            [this](bool connect) { done(connect ? QDialog::Accepted : QDialog::Rejected); });
}

QCoro::Task<bool> showConnectionRestrictionDialog(QWidget* context,
                                                  ConnectionRestrictionDialogViewModel::MakeUsecase makeUsecase,
                                                  std::shared_ptr<GoogleAnalyticsManager> analytics,
                                                  BackgroundTasks& tasks)
{
    auto* dialog = new ConnectionRestrictionDialog(context, std::move(makeUsecase), std::move(analytics), tasks);
    // Completes once closeRequested has ended the dialog, by which time the dialog is already
    // scheduled for deletion.
    const bool connect = co_await runNotificationDialog(dialog);
    co_return connect;
}

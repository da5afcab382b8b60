/*
 * Shows a one-button error dialog over the page saying the picked save folder is refused, or
 * nothing once the page is gone.
 */
#include "UI/View/refused_folder_pick.h"

#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "l10n/app_localizations.h"

QCoro::Task<> showRefusedFolderPick(QPointer<QWidget> page)
{
    if (!page)
        co_return;
    const auto texts = AppLocalizations::of(page);
    co_await showNotificationDialogOneButton(page, DialogType::error, texts ? texts->lzdErrFolderPath() : QString());
}

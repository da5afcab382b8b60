#include "main/start_up_error.h"

#include "UI/View/main_app.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "l10n/localization_scope.h"

#include <QGuiApplication>
#include <QWidget>

#include <memory>

QCoro::Task<> showStartUpError()
{
    if (!QGuiApplication::primaryScreen())
        co_return;
    // The root view may not exist: the dialog gets a context of its own with the texts.
    auto context = std::make_unique<QWidget>();
    new LocalizationScope(context.get(), AppLocalizations::delegate, MainApp::systemUiLocale());
    co_await showInternalErrorNotificationDialog(context.get(), ErrorCode::unknown);
}

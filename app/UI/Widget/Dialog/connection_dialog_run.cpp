/*
 * Lets connection dialogs finish with an int instead of a bool. closeConnectionDialog stores the
 * result in a dynamic property before done(), and runConnectionDialog reads it back in a finished
 * handler.
 */
#include "UI/Widget/Dialog/connection_dialog_run.h"

#include <memory>

namespace {

constexpr char kResult[] = "connectionDialogResult";

} // namespace

QCoro::Task<int> runConnectionDialog(NotificationDialog* dialog)
{
    // Shared with the finished handler. That handler is connected before runNotificationDialog
    // awaits the same signal, so it runs first; -1 stays when no property was set.
    auto result = std::make_shared<int>(-1);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result] {
        const QVariant value = dialog->property(kResult);
        if (value.isValid())
            *result = value.toInt();
    });
    const bool accepted = co_await runNotificationDialog(dialog);
    Q_UNUSED(accepted);
    co_return *result;
}

void closeConnectionDialog(NotificationDialog* dialog, int result)
{
    dialog->setProperty(kResult, result);
    dialog->done(QDialog::Accepted);
}

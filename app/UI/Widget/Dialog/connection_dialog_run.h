#pragma once

#include "UI/Widget/Dialog/common_notification_dialog.h"

#include <QCoroTask>

// The connection dialogs end with 0 when the projector got connected and -1 otherwise.
// Opens the dialog modally over its context's window and completes with the result it closed
// with (-1 when it closed without one). The dialog is deleted afterwards.
QCoro::Task<int> runConnectionDialog(NotificationDialog* dialog);
// Closes a dialog opened by runConnectionDialog with the result.
void closeConnectionDialog(NotificationDialog* dialog, int result);

#pragma once

#include "Entity/errror_param.h"
#include "UI/Widget/Dialog/dialog_type.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class DialogKeyboard;
class QHBoxLayout;
class QPushButton;

// The modal notification dialog that every message of the application uses: an icon
// beside a content block, and a strip of buttons below. It closes only through its own
// buttons: Escape presses Cancel where there is one, clicks beside it do nothing. It takes the
// keyboard as it opens and hands it back as it closes.
class NotificationDialog : public QDialog {
    Q_OBJECT
public:
    NotificationDialog(QWidget* context, DialogType type, QWidget* content);
    // Without an icon: the content takes the whole width.
    NotificationDialog(QWidget* context, QWidget* content);

    // The strip's buttons are added by the caller; their actions call done().
    QHBoxLayout* buttonStrip() const { return _strip; }
    // An accepting and a declining button, centred in the strip with the accepting one first;
    // Escape presses the declining one.
    void addButtonPair(QPushButton* ok, QPushButton* cancel);
    QWidget* content() const { return _content; }

    void reject() override;

protected:
    // The control that has the focus once the dialog is open: the default button unless a
    // dialog names another.
    virtual QWidget* firstControl() const;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    NotificationDialog(QWidget* context, std::optional<DialogType> type, QWidget* content);

    QWidget* _content;
    QHBoxLayout* _strip;
    DialogKeyboard* _keyboard;
};

// A word-wrapped message block as the dialogs show it.
QWidget* dialogMessageLabel(const QString& message);

// Opens the dialog modally over its context's window and completes with true when it was
// closed with the accepting button. The dialog is deleted afterwards.
QCoro::Task<bool> runNotificationDialog(NotificationDialog* dialog);

QCoro::Task<bool> showNotificationDialogOneButton(QWidget* context, DialogType type, QString message,
                                                  bool isPositive = true);
// OK stands left of Cancel. True for OK.
QCoro::Task<bool> showNotificationDialogTwoButton(QWidget* context, QString message, QString cancelLabel,
                                                  QString okLabel);
// The application-error text followed by the code's number.
QCoro::Task<bool> showInternalErrorNotificationDialog(QWidget* context, ErrorCode code);
// The location notice; its link opens the system's location privacy settings and leaves
// the dialog open.
QCoro::Task<bool> showLocationDialog(QWidget* context);

// Text of the internal-error dialog.
QString internalErrorMessage(const QString& appErrorText, ErrorCode code);

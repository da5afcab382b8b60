#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;

// Gives a dialog the keyboard as it opens and hands it back as it closes. A window manager
// leaves a new window without the focus unless the window asks for it, so the dialog is
// activated and its first control focused; on closing, the focus returns to the widget that
// had it, or to the connection code field when none had it. Escape presses the Cancel
// button when there is one and does nothing otherwise.
class DialogKeyboard : public QObject {
    Q_OBJECT
public:
    // firstControl is asked after each opening's first frame; null leaves Qt's choice.
    DialogKeyboard(QDialog* dialog, std::function<QWidget*()> firstControl);

    void setCancelButton(QAbstractButton* cancel) { _cancel = cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void opened();
    void closed();

    QDialog* _dialog;
    std::function<QWidget*()> _firstControl;
    QPointer<QAbstractButton> _cancel;
    QPointer<QWidget> _returnTo;
};

#pragma once

#include <QPushButton>

#include <functional>

// The dialogs' two buttons. Without an action the button shows the shared disabled look
// and ignores clicks, which keeps it off until the caller has something to confirm.
class DialogButtonWin : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { ok, cancel };

    DialogButtonWin(Kind kind, std::function<void()> onPressed, const QString& label, QWidget* parent = nullptr);

    // Replaces the action; an empty one disables the button.
    void setAction(std::function<void()> onPressed);

private:
    std::function<void()> _onPressed;
};

// The accent button (white label).
class DialogOkButtonWin : public DialogButtonWin {
    Q_OBJECT
public:
    DialogOkButtonWin(std::function<void()> onPressed, const QString& label, QWidget* parent = nullptr)
        : DialogButtonWin(Kind::ok, std::move(onPressed), label, parent)
    {
    }
};

// The light button (dark label).
class DialogCancelButtonWin : public DialogButtonWin {
    Q_OBJECT
public:
    DialogCancelButtonWin(std::function<void()> onPressed, const QString& label, QWidget* parent = nullptr)
        : DialogButtonWin(Kind::cancel, std::move(onPressed), label, parent)
    {
    }
};

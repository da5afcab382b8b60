#pragma once

#include "UI/State/connection_state.h"
#include "UI/State/subscription.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

// A connection button that disables itself on a click, runs its action 100 ms later and stays
// disabled until the connection state shows that the action took effect, so a double click
// never issues two requests.
class WaitableButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { connect, cancel, disconnect };
    static constexpr int kActionDelayMs = 100;

    Kind kind() const { return _kind; }
    bool isWaiting() const { return _isWaiting; }
    // The action a click runs, looked up when the delay ends; none disables the button.
    void setAction(std::function<void()> onPressed);

protected:
    WaitableButton(Kind kind, std::shared_ptr<ConnectionStateNotifier> connectionState, const QString& label,
                   std::function<void()> onPressed, QWidget* parent);

private:
    void press();
    void refresh();

    Kind _kind;
    std::shared_ptr<ConnectionStateNotifier> _connectionState;
    std::function<void()> _onPressed;
    bool _isWaiting = false;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};

// Re-enabled by the first connection state after the click that is not connecting.
class WaitableConnectButton : public WaitableButton {
    Q_OBJECT
public:
    WaitableConnectButton(std::shared_ptr<ConnectionStateNotifier> connectionState, const QString& label,
                          std::function<void()> onPressed, QWidget* parent = nullptr)
        : WaitableButton(Kind::connect, std::move(connectionState), label, std::move(onPressed), parent)
    {
    }
};

// Re-enabled by the first connection state after the click that is not canceling.
class WaitableCancelButton : public WaitableButton {
    Q_OBJECT
public:
    WaitableCancelButton(std::shared_ptr<ConnectionStateNotifier> connectionState, const QString& label,
                         std::function<void()> onPressed, QWidget* parent = nullptr)
        : WaitableButton(Kind::cancel, std::move(connectionState), label, std::move(onPressed), parent)
    {
    }
};

// Once clicked, disabled for the rest of its life; its owner replaces it when the connection ends.
class WaitableDisconnectButton : public WaitableButton {
    Q_OBJECT
public:
    WaitableDisconnectButton(std::shared_ptr<ConnectionStateNotifier> connectionState, const QString& label,
                             std::function<void()> onPressed, QWidget* parent = nullptr)
        : WaitableButton(Kind::disconnect, std::move(connectionState), label, std::move(onPressed), parent)
    {
    }
};

// The place of one waitable button in a view. Showing the kind already there only updates its
// label and action, so a clicked button keeps waiting; another kind takes a fresh button. The
// keyboard focus stays in the slot while its button waits or is replaced, and goes to the button
// once it can be pressed again.
class WaitableButtonSlot : public QWidget {
    Q_OBJECT
public:
    explicit WaitableButtonSlot(std::shared_ptr<ConnectionStateNotifier> connectionState, QWidget* parent = nullptr);
    ~WaitableButtonSlot() override;

    void show(WaitableButton::Kind kind, const QString& label, std::function<void()> onPressed);
    WaitableButton* button() const { return _button; }
    // A label wider than this goes on two lines, centred.
    void setLabelWidth(int width) { _labelWidth = width; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString lines(const QString& label) const;
    void holdFocus();
    void handFocusOn();

    std::shared_ptr<ConnectionStateNotifier> _connectionState;
    QHBoxLayout* _layout;
    WaitableButton* _button = nullptr;
    int _labelWidth = 0;
    bool _isFocusHeld = false;
};

/*
 * Buttons that start a connection step and then wait for the connection state to answer. A click
 * disables the button at once, and the action runs kActionDelayMs later, read from _onPressed at
 * that moment. Connect and cancel buttons listen to the shared notifier and are re-enabled when
 * the state leaves connecting or canceling. A disconnect button has no listener and stays
 * disabled. WaitableButtonSlot shows one button at a time: it reuses the button for the same kind
 * and swaps it for another kind, parking the keyboard focus on itself while its button is
 * disabled.
 */
#include "UI/Widget/waitable_button.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/text_fit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace {

struct Palette {
    QColor rest, hovered, pressed;
};

Palette paletteOf(WaitableButton::Kind kind)
{
    // Disconnect uses the danger colours; connect and cancel share the accent colours.
    if (kind == WaitableButton::Kind::disconnect)
        return {AppTheme::kDanger, AppTheme::kDangerHovered, AppTheme::kDangerPressed};
    return {AppTheme::kAccent, AppTheme::kAccentHovered, AppTheme::kAccentPressed};
}

QString styleSheetOf(WaitableButton::Kind kind)
{
    const Palette palette = paletteOf(kind);
    // The arguments fill %1 to %5 in order: rest, hover and pressed backgrounds, then the disabled
    // background and text colours.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                          " padding: 6px 14px; min-width: 72px; min-height: 22px; font-size: 14px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:pressed { background: %3; }"
                          "QPushButton:disabled { background: %4; color: %5; }")
        .arg(palette.rest.name(), palette.hovered.name(), palette.pressed.name(), AppTheme::kDisabled.name(),
             AppTheme::kDisabledText.name());
}

} // namespace

WaitableButton::WaitableButton(Kind kind, std::shared_ptr<ConnectionStateNotifier> connectionState,
                               const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(label, parent), _kind(kind), _connectionState(std::move(connectionState))
{
    setObjectName(QStringLiteral("waitableButton"));
    setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was: focus in a history row keeps the row expanded.
    setFocusPolicy(Qt::TabFocus);
    setStyleSheet(styleSheetOf(kind));
    connect(this, &QPushButton::clicked, this, &WaitableButton::press);
    // Only connect and cancel register a listener, so a pressed disconnect button waits for good.
    if (kind != Kind::disconnect) {
        const auto keepsWaiting =
            kind == Kind::connect ? ConnectionState::Case::connecting : ConnectionState::Case::canceling;
        // Any state other than the one this kind waits through ends the wait. A connect button
        // stays disabled while connecting and is freed by anything else; a cancel button is freed
        // by anything but canceling.
        _listener = _connectionState->addListener([this, keepsWaiting](const auto&, const ConnectionState::Ptr& next) {
            if (next->kind() != keepsWaiting && _isWaiting) {
                _isWaiting = false;
                refresh();
            }
        });
    }
    // Set last, so refresh runs with the kind and listener in place. An empty action leaves the
    // button disabled.
    setAction(std::move(onPressed));
}

void WaitableButton::setAction(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    refresh();
}

void WaitableButton::press()
{
    // Ignores a second press while one is already pending, so a click burst yields one action.
    if (_isWaiting)
        return;
    _isWaiting = true;
    refresh();
    // The timer's context is this, so the action is dropped if the button is destroyed before the
    // delay ends.
    QTimer::singleShot(kActionDelayMs, this, [this] {
        // The action as the owner has it now; it may have been taken away meanwhile.
        if (auto action = _onPressed)
            action();
    });
}

void WaitableButton::refresh()
{
    // Enabled only with an action and no pending wait.
    setEnabled(_onPressed && !_isWaiting);
}

WaitableButtonSlot::WaitableButtonSlot(std::shared_ptr<ConnectionStateNotifier> connectionState, QWidget* parent)
    : QWidget(parent), _connectionState(std::move(connectionState)), _layout(new QHBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    // Disabling a focused widget moves the focus away, so the slot takes it here and can pass it
    // back once a button is enabled.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        // A pressed button disables itself until the connection state answers.
        if (old && old == _button && !old->isEnabled())
            holdFocus();
    });
}

WaitableButtonSlot::~WaitableButtonSlot()
{
    // The button goes after this object; its last focus change must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
    // The filter is removed as well, so the surviving button stops reporting to a destroyed slot.
    if (_button)
        _button->removeEventFilter(this);
}

void WaitableButtonSlot::holdFocus()
{
    _isFocusHeld = true;
    setFocus(Qt::OtherFocusReason);
}

void WaitableButtonSlot::handFocusOn()
{
    // Gives the focus back only if the slot still holds it from holdFocus and the button can take
    // it.
    if (!_isFocusHeld || !hasFocus() || !_button || !_button->isEnabled())
        return;
    _isFocusHeld = false;
    _button->setFocus(Qt::OtherFocusReason);
}

bool WaitableButtonSlot::eventFilter(QObject* watched, QEvent* event)
{
    // EnabledChange is the moment the button can take the focus back.
    if (watched == _button && event->type() == QEvent::EnabledChange)
        handFocusOn();
    return QWidget::eventFilter(watched, event);
}

void WaitableButtonSlot::focusOutEvent(QFocusEvent* event)
{
    // Once the focus goes elsewhere, the slot stops trying to hand it on.
    _isFocusHeld = false;
    QWidget::focusOutEvent(event);
}

QString WaitableButtonSlot::lines(const QString& label) const
{
    // With no label width set, labels are never broken.
    if (_labelWidth <= 0)
        return label;
    // Polishing applies the style sheet's 14 px font before the label is measured.
    _button->ensurePolished();
    return TextFit::inOneOrTwoLines(label, _button->font(), _labelWidth);
}

void WaitableButtonSlot::show(WaitableButton::Kind kind, const QString& label, std::function<void()> onPressed)
{
    // Same kind: the existing button, and any wait it is in, is kept; only its text and action
    // change.
    if (_button && _button->kind() == kind) {
        _button->setText(lines(label));
        _button->setAction(std::move(onPressed));
        return;
    }
    if (_button) {
        // Takes the focus before the old button goes, so it is not lost.
        if (_button->hasFocus())
            holdFocus();
        // The old button may be the one whose delayed action led here.
        _layout->removeWidget(_button);
        _button->hide();
        // deleteLater defers destruction until control returns to the event loop, after the old
        // button's timer callback has finished.
        _button->deleteLater();
    }
    switch (kind) {
    case WaitableButton::Kind::connect:
        _button = new WaitableConnectButton(_connectionState, label, std::move(onPressed), this);
        break;
    case WaitableButton::Kind::cancel:
        _button = new WaitableCancelButton(_connectionState, label, std::move(onPressed), this);
        break;
    case WaitableButton::Kind::disconnect:
        _button = new WaitableDisconnectButton(_connectionState, label, std::move(onPressed), this);
        break;
    }
    // The label is laid out again here because lines measures with _button's font, which exists
    // only once the button has been created.
    _button->setText(lines(label));
    // Watches the new button for EnabledChange so held focus can pass to it.
    _button->installEventFilter(this);
    _layout->addWidget(_button);
    // A child made after its parent was shown stays hidden until shown itself.
    _button->show();
    // A new button with an action starts enabled, so any held focus passes to it straight away.
    handFocusOn();
}

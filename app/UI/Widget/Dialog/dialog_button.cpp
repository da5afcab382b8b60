/*
 * Styles and wires the dialogs' push buttons: one style sheet per kind, and a clicked handler that
 * runs the stored action. setAction both stores the action and sets the enabled state, so an empty
 * action gives the disabled look.
 */
#include "UI/Widget/Dialog/dialog_button.h"

#include "UI/Widget/app_theme.h"

namespace {

// The ok kind uses the accent colours with a white label. Cancel uses a white face with the label
// colour and a divider border. Both share the same disabled colours.
QString buttonStyleSheet(DialogButtonWin::Kind kind)
{
    const bool ok = kind == DialogButtonWin::Kind::ok;
    const QString rest = ok ? AppTheme::kAccent.name() : QStringLiteral("#ffffff");
    const QString hover = ok ? AppTheme::kAccentHovered.name() : AppTheme::kHighlight.name();
    const QString pressed = ok ? AppTheme::kAccentPressed.name() : AppTheme::kHover.name();
    const QString label = ok ? QStringLiteral("#ffffff") : AppTheme::kLabel.name();
    const QString border = ok ? AppTheme::kAccent.name() : AppTheme::kDivider.name();
    // The arguments fill the placeholders in order: %1 rest, %2 hover, %3 pressed, %4 label, %5
    // border, %6 focus border in the label colour, %7 disabled background and border, %8 disabled
    // text.
    return QStringLiteral("QPushButton { background: %1; color: %4; border: 1px solid %5; border-radius: 4px;"
                          " padding: 6px 18px; min-width: 88px; min-height: 20px; }"
                          "QPushButton:focus { border: 2px solid %6; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:pressed { background: %3; }"
                          "QPushButton:disabled { background: %7; color: %8; border-color: %7; }")
        .arg(rest, hover, pressed, label, border, AppTheme::kLabel.name(), AppTheme::kDisabled.name(),
             AppTheme::kDisabledText.name());
}

} // namespace

DialogButtonWin::DialogButtonWin(Kind kind, std::function<void()> onPressed, const QString& label, QWidget* parent)
    : QPushButton(label, parent)
{
    setStyleSheet(buttonStyleSheet(kind));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // The action is read at click time, so setAction can swap it later without reconnecting.
    connect(this, &QPushButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
    // Goes through setAction so the constructor applies the same enabled rule.
    setAction(std::move(onPressed));
}

void DialogButtonWin::setAction(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    setEnabled(static_cast<bool>(_onPressed));
}

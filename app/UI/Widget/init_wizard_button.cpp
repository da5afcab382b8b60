/*
 * Styles a rounded push button through a stylesheet and drops the second click of a double click.
 * Only the first press of the pair reaches QPushButton.
 */
#include "UI/Widget/init_wizard_button.h"

#include "UI/Widget/app_theme.h"

#include <QMouseEvent>

InitWizardButton::InitWizardButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(label, parent)
{
    setObjectName(QStringLiteral("InitWizardButton"));
    // Without an action the button is disabled, and the stylesheet paints it grey.
    setEnabled(static_cast<bool>(onPressed));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(150, 40);
    // The focus rule adds a pixel of border and takes a pixel off each padding, so the label does
    // not shift when focus arrives.
    setStyleSheet(QStringLiteral("QPushButton { background: rgba(255, 255, 255, 190); color: %1; border: 1px solid %2;"
                                 " border-radius: 20px; padding: 6px 28px; font-size: 15px; }"
                                 "QPushButton:hover, QPushButton:disabled { background: %3; }"
                                 "QPushButton:focus { border: 2px solid %4; padding: 5px 27px; }")
                      .arg(AppTheme::kLabel.name(), AppTheme::kDivider.name(), AppTheme::kDisabled.name(),
                           AppTheme::kAccent.name()));
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

void InitWizardButton::mousePressEvent(QMouseEvent* event)
{
    // This flag marks the press that Qt turns into a double click; ignoring it, and the
    // double-click event itself, passes them on to the parent.
    if (event->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
        event->ignore();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void InitWizardButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

/*
 * Lays out the frame shared by the setup pages: a title bar, a content column that opens with the
 * heading, and a button bar whose leading stretch pushes the buttons added later to the far end.
 * Subclasses fill content() and buttonBar() in their constructors and do their own work in
 * afterFirstFrame.
 */
#include "UI/View/InitWizardView/wizard_page_frame.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/window_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

WizardPageFrame::WizardPageFrame(std::shared_ptr<WindowButtonsViewModel> windowButtons, const QString& heading,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowTitleBar(std::move(windowButtons), this));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("wizardContent"));
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(QStringLiteral("#wizardContent { background: %1; }").arg(AppTheme::kHighlight.name()));
    _content = new QVBoxLayout(area);
    _content->setContentsMargins(48, 28, 48, 16);
    _content->setSpacing(14);
    auto* title = new QLabel(heading, area);
    title->setObjectName(QStringLiteral("wizardHeading"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    _content->addWidget(title);
    column->addWidget(area, 1);

    auto* bar = new QWidget(this);
    _buttonBar = new QHBoxLayout(bar);
    _buttonBar->setContentsMargins(24, 14, 24, 18);
    _buttonBar->setSpacing(16);
    _buttonBar->addStretch(1);
    column->addWidget(bar);

    // Queued rather than called here, because the subclass's override and members do not exist yet
    // while this base constructor runs. Tying the call to this page drops it if the page is
    // deleted first.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

QLabel* WizardPageFrame::addParagraph(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Plain text, so any markup in a localized string shows exactly as written.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppTheme::kLabel.name()));
    _content->addWidget(label);
    return label;
}

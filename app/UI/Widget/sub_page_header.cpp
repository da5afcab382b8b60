/*
 * Builds the back button and the header row of the main window's sub-pages. subPageHeader lays out
 * the button, a bold title that wraps and takes the remaining stretch, and a trailing gap.
 */
#include "UI/Widget/sub_page_header.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/custom_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>

CustomIconButton* backButton(std::function<void()> back)
{
    auto* button = new CustomIconButton(std::move(back), QStringLiteral("assets/images/BackButtonWin.png"), 18, 18);
    button->setObjectName(QStringLiteral("backButton"));
    // No text key names it.
    button->setAccessibleName(QStringLiteral("Back"));
    button->setMirroredRightToLeft(true);
    return button;
}

QHBoxLayout* subPageHeader(std::function<void()> back, const QString& title)
{
    auto* header = new QHBoxLayout;
    auto* button = backButton(std::move(back));
    header->addWidget(button);
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setAlignment(Qt::AlignCenter);
    // A long title wraps onto more lines instead of widening the row.
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(AppTheme::kLabel.name()));
    header->addWidget(label, 1);
    // Balances the back button, so the title's centre is the page's.
    header->addSpacing(button->width());
    return header;
}

/*
 * Builds a row that centres a spinner and a label between two equal stretches, with no outer
 * margins and 8 px between the two.
 */
#include "UI/Widget/connecting_line.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/loading_spinner.h"

#include <QHBoxLayout>
#include <QLabel>

ConnectingLine::ConnectingLine(const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("connectingLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* spinner = new LoadingSpinner(AppTheme::kSpinner);
    // The spinner is held at its own kSize in both directions, so the layout cannot stretch it.
    spinner->setFixedSize(int(LoadingSpinner::kSize), int(LoadingSpinner::kSize));
    layout->addWidget(spinner);
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    layout->addWidget(label);
    layout->addStretch(1);
}

/*
 * Draws a row of round dots, one per page: the current one in the accent colour and the rest at
 * half its opacity.
 */
#include "UI/View/InitWizardView/page_dots.h"

#include "UI/Widget/app_theme.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int kDot = 10;
constexpr int kDotGap = 10;
} // namespace

PageDots::PageDots(int current, int count, QWidget* parent) : QWidget(parent), _current(current), _count(count)
{
    // The width covers every dot and the gaps between them; for 2 dots it is 2*10 + 1*10 = 30
    // pixels wide and 10 high.
    setFixedSize(count * kDot + (count - 1) * kDotGap, kDot);
}

void PageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < _count; ++i) {
        QColor color = AppTheme::kAccent;
        if (i != _current)
            color.setAlphaF(0.5);
        painter.setBrush(color);
        // The first page's dot comes first in reading order: rightmost right to left.
        painter.drawEllipse(QStyle::visualRect(layoutDirection(), rect(), QRect(i * (kDot + kDotGap), 0, kDot, kDot)));
    }
}

#pragma once

#include "UI/Widget/app_theme.h"

#include <QPainter>
#include <QWidget>

// The frame that a self-drawn control shows while it has the keyboard focus.
inline void drawFocusFrame(QPainter& painter, const QWidget& control, qreal radius)
{
    if (!control.hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::kAccent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(control.rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

/*
 * Drives a looping animation from 0 to 1 and repaints the widget on each value change; paintEvent
 * draws kDots dots around the centre, each with an opacity taken from a DelayTween offset by its
 * index.
 */
#include "UI/Widget/loading_spinner.h"

#include "UI/Widget/delay_tween.h"

#include <QPainter>

LoadingSpinner::LoadingSpinner(QColor color, QWidget* parent) : QWidget(parent), _color(std::move(color))
{
    setMinimumSize(int(kSize), int(kSize));
    _controller.setStartValue(0.0);
    _controller.setEndValue(1.0);
    _controller.setDuration(kDurationMs);
    // A loop count of -1 repeats the animation until the widget, and with it the member animation,
    // is destroyed.
    _controller.setLoopCount(-1);
    connect(&_controller, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    _controller.start();
}

double LoadingSpinner::dotOpacity(int dot, double t)
{
    // Dot i gets i / kDots as its offset, for example 0.5 for dot 5 of 10.
    return DelayTween{0, 1, dot / double(kDots)}.lerp(t);
}

double LoadingSpinner::animationValue() const
{
    return _controller.currentValue().toDouble();
}

void LoadingSpinner::paintEvent(QPaintEvent*)
{
    constexpr double kDotDiameter = 3.3;
    // Half of kSize, 11 pixels; the dot centre sits at half of that, (5.5, 5.5) from the middle,
    // before rotation.
    constexpr double kQuarter = kSize / 2;
    constexpr double kRadiansPerDegree = 0.0174533;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(QRectF(rect()).center());
    const double t = animationValue();
    for (int i = 0; i < kDots; ++i) {
        painter.save();
        // Rotating the quarter below right of the centre puts dot i on the circle.
        painter.rotate(36 * i * kRadiansPerDegree * 180 / 3.141592653589793);
        QColor dot = _color;
        // Clamped to 0..1 and scaled by the colour's own alpha, so a half-transparent colour never
        // draws a dot more than half opaque.
        dot.setAlphaF(std::clamp(dotOpacity(i, t), 0.0, 1.0) * _color.alphaF());
        painter.setBrush(dot);
        const QPointF centre(kQuarter / 2, kQuarter / 2);
        painter.drawEllipse(centre, kDotDiameter / 2, kDotDiameter / 2);
        painter.restore();
    }
}

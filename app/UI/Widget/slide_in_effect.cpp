/*
 * Implements the slide-in effect. setProgress stores a value and schedules a repaint, offset turns
 * that value into an upward shift, and draw paints the widget's own picture at that shift, clipped
 * to its box. slideIn installs a fresh effect at progress 0 and animates its progress property to
 * 1 along a cubic ease. When the animation finishes, it takes the effect off the widget again.
 */
#include "UI/Widget/slide_in_effect.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

void SlideInEffect::setProgress(qreal progress)
{
    _progress = progress;
    update();
}

qreal SlideInEffect::offset() const
{
    // Example: a widget 40 px tall at progress 0.25 is drawn 30 px up, and at progress 1 the shift
    // is 0.
    return -(1 - _progress) * sourceBoundingRect(Qt::LogicalCoordinates).height();
}

void SlideInEffect::draw(QPainter* painter)
{
    QPoint origin;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    painter->save();
    // The clip hides whatever is shifted above the widget's own box, which is why nothing shows at
    // progress 0.
    painter->setClipRect(sourceBoundingRect(Qt::LogicalCoordinates));
    painter->drawPixmap(QPointF(origin) + QPointF(0, offset()), picture);
    painter->restore();
}

QPropertyAnimation* SlideInEffect::slideIn(QWidget* widget, int durationMs)
{
    auto* effect = new SlideInEffect;
    // Starting at 0 before the effect is installed means the first frame drawn is already fully
    // hidden, before the animation's first tick.
    effect->setProgress(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "progress", widget);
    animation->setObjectName(QStringLiteral("slideIn"));
    animation->setDuration(durationMs);
    animation->setStartValue(qreal(0));
    animation->setEndValue(qreal(1));
    // The standard ease: a cubic from (0, 0) through (0.25, 0.1) and (0.25, 1) to (1, 1).
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    animation->setEasingCurve(ease);
    // The effect is removed only if it is still the one installed, so an effect set on the widget
    // meanwhile stays. The QPointer turns null if this effect was already deleted.
    QObject::connect(animation, &QPropertyAnimation::finished, widget,
                     [widget, effect = QPointer<SlideInEffect>(effect)] {
                         if (effect && widget->graphicsEffect() == effect)
                             widget->setGraphicsEffect(nullptr);
                     });
    // DeleteWhenStopped frees the animation when it ends, so the caller may use the returned
    // pointer only while it runs.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

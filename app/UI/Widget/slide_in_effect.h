#pragma once

#include <QGraphicsEffect>

class QPropertyAnimation;

// Draws its widget shifted up by the part of its height that has not yet slid in, clipped to
// the widget's own box: at offset -height nothing shows, at 0 the widget stands in its place.
class SlideInEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal offset READ offset WRITE setOffset)
public:
    using QGraphicsEffect::QGraphicsEffect;

    qreal offset() const { return _offset; }
    void setOffset(qreal offset);

    // Slides the widget down into its place from one own height above, along the ease curve.
    // The effect is removed from the widget when the slide ends; the animation is the widget's
    // child while it runs.
    static QPropertyAnimation* slideIn(QWidget* widget, int durationMs);

protected:
    void draw(QPainter* painter) override;

private:
    qreal _offset = 0;
};

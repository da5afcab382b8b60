#pragma once

#include <QGraphicsEffect>

class QPropertyAnimation;

// Draws its widget shifted up by the part of its height that has not yet slid in, clipped to
// the widget's own box: at progress 0 it stands one own height above its place (nothing
// shows), at 1 in its place. The height is the widget's at each frame.
class SlideInEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    using QGraphicsEffect::QGraphicsEffect;

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    // How far up the widget is drawn now: 0 or below.
    qreal offset() const;

    // Slides the widget down into its place from one own height above, along the ease curve.
    // The effect is removed from the widget when the slide ends; the animation is the widget's
    // child while it runs.
    static QPropertyAnimation* slideIn(QWidget* widget, int durationMs);

protected:
    void draw(QPainter* painter) override;

private:
    qreal _progress = 1;
};

#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The busy indicator: ten dots on a circle whose brightness travels round once a period.
// It runs from creation until it is removed.
class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSize = 22;
    static constexpr int kDurationMs = 1200;
    static constexpr int kDots = 10;

    explicit LoadingSpinner(QColor color, QWidget* parent = nullptr);

    // Opacity of dot i at the animation value t (0..1).
    static double dotOpacity(int dot, double t);
    double animationValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QVariantAnimation _controller;
};

#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// Shows one child at a time, filling the switcher. A change fades the new child in over the
// old one, which fades out, while the switcher's size hint moves from the old child's to the
// new one's, all over the same duration; meanwhile each child keeps at least its own height,
// clipped by the switcher.
class CrossFadeSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit CrossFadeSwitcher(int durationMs, QWidget* parent = nullptr);

    // Takes ownership and fades to it; the child before it is deleted when the fade ends.
    // Without an earlier child the new one shows at once.
    void setChild(QWidget* child);
    // Takes ownership and fades to it; the child before it stays, hidden, for a later call.
    // Showing the child already shown changes nothing.
    void showChild(QWidget* child);
    // Takes ownership and keeps it hidden until it is shown.
    void addChild(QWidget* child);

    QWidget* child() const { return _current; }
    // The child still fading out, or null.
    QWidget* leavingChild() const { return _leaving; }
    // The fade under way, or null once it has ended.
    QVariantAnimation* fade() const { return _fade; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void switchTo(QWidget* child, bool deleteLeaving);
    void endFade();
    void placeChildren();
    void applyProgress(qreal progress);
    qreal progress() const;
    template <class Measure>
    int blend(Measure measure) const;

    int _durationMs;
    QPointer<QWidget> _current;
    QPointer<QWidget> _leaving;
    bool _deleteLeaving = false;
    QPointer<QVariantAnimation> _fade;
};

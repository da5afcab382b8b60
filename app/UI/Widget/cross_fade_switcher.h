#pragma once

#include <QPointer>
#include <QWidget>

class QParallelAnimationGroup;

// Holds one child that fills it; a new child fades in over the old one, which fades out
// and is deleted when the fade ends.
class CrossFadeSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit CrossFadeSwitcher(int durationMs, QWidget* parent = nullptr);

    // Takes ownership. Without an earlier child the new one shows at once.
    void setChild(QWidget* child);
    QWidget* child() const { return _current; }
    // The child still fading out, or null.
    QWidget* leavingChild() const { return _leaving; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int _durationMs;
    QPointer<QWidget> _current;
    QPointer<QWidget> _leaving;
    QPointer<QParallelAnimationGroup> _fade;
};

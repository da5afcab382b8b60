/*
 * Cross-fades between child widgets. switchTo makes the new child current and starts a 0-to-1
 * animation when there is an earlier child and the duration is positive. The animation's value
 * sets both children's opacities and blends the size hints from the leaving child's to the current
 * one's. endFade settles everything: it stops the animation, deletes or hides the leaving child
 * and strips the opacity effects. switchTo calls it first, so a fade still under way is finished
 * before the next begins. placeChildren keeps each child at least its own height during a fade,
 * and resizeEvent re-places the children on each resize.
 */
#include "UI/Widget/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Reuses the widget's opacity effect when it has one; otherwise it installs a new one, which
// replaces any other graphics effect the widget had.
void setOpacity(QWidget* widget, qreal opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// A child without a layout of its own, such as a fixed gap, is measured by its size limits.
QSize sizeOf(const QWidget* widget)
{
    // Example: a hint of 0 x 0 with a minimum of 0 x 8 and a maximum height of 8 measures 0 x 8.
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

int heightFor(const QWidget* widget, int width)
{
    // A child whose height depends on its width, such as a word-wrapped label, is asked for that
    // width; any other child gives its bounded size.
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : sizeOf(widget).height();
}

} // namespace

CrossFadeSwitcher::CrossFadeSwitcher(int durationMs, QWidget* parent) : QWidget(parent), _durationMs(durationMs) {}

void CrossFadeSwitcher::setChild(QWidget* child)
{
    switchTo(child, true);
}

void CrossFadeSwitcher::showChild(QWidget* child)
{
    switchTo(child, false);
}

// The current child is left alone so that it is not hidden; any other child is reparented and
// hidden, ready for showChild.
void CrossFadeSwitcher::addChild(QWidget* child)
{
    if (child == _current)
        return;
    child->setParent(this);
    child->hide();
}

void CrossFadeSwitcher::switchTo(QWidget* child, bool deleteLeaving)
{
    if (child == _current)
        return;
    // Finishing the previous fade first keeps at most one child leaving at a time.
    endFade();
    if (child->parentWidget() != this)
        child->setParent(this);
    child->show();
    // Raised so that the incoming child draws over the leaving one while it fades in.
    child->raise();
    _leaving = _current;
    _deleteLeaving = deleteLeaving;
    _current = child;
    // With no earlier child, or no positive duration, the switch happens at once: endFade deletes
    // or hides the old child straight away.
    if (!_leaving || _durationMs <= 0) {
        endFade();
        placeChildren();
        updateGeometry();
        return;
    }
    // The animation's values drive both opacities and the blended size hint; reaching the end
    // settles the switcher through endFade.
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(_durationMs);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toReal()); });
    connect(fade, &QVariantAnimation::finished, this, &CrossFadeSwitcher::endFade);
    _fade = fade;
    placeChildren();
    // Starting at progress 0 before the first frame keeps the new child from flashing in fully
    // opaque.
    applyProgress(0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Settles the switcher in the end state of the fade under way, if any.
void CrossFadeSwitcher::endFade()
{
    // Disconnecting first keeps the animation's signals from reaching this switcher again while it
    // is being settled.
    if (_fade) {
        _fade->disconnect(this);
        _fade->stop();
    }
    if (_leaving) {
        // setChild's old child is deleted. showChild's old child is hidden and loses its effect,
        // so it is fully opaque when shown again.
        if (_deleteLeaving) {
            delete _leaving;
        } else {
            _leaving->hide();
            _leaving->setGraphicsEffect(nullptr);
        }
    }
    // With _leaving null, blend no longer consults progress() and returns the current child's
    // measure alone.
    _leaving = nullptr;
    if (_current) {
        _current->setGraphicsEffect(nullptr);
        // With no fade needing the taller placement, the current child now fills the switcher
        // exactly.
        _current->setGeometry(rect());
    }
    updateGeometry();
}

// While the switcher's height moves between the two children's, each child keeps at least its
// own height and the switcher clips it, so a line is never squeezed as it fades; once the fade
// ends the child fills the switcher.
void CrossFadeSwitcher::placeChildren()
{
    // Example: a 40-pixel line fades out, a 10-pixel gap fades in, and the switcher is 25 high.
    // The line is placed 40 high, clipped, and the gap 25. With no leaving child, the current
    // child is placed 25 high.
    for (QWidget* child : {_current.data(), _leaving.data()}) {
        if (!child)
            continue;
        const int height = _leaving ? std::max(this->height(), heightFor(child, width())) : this->height();
        child->setGeometry(0, 0, width(), height);
    }
}

// Progress 0.25 gives the new child opacity 0.25 and the old one 0.75. updateGeometry makes the
// layout read the blended size hint again.
void CrossFadeSwitcher::applyProgress(qreal progress)
{
    if (_current)
        setOpacity(_current, progress);
    if (_leaving)
        setOpacity(_leaving, 1 - progress);
    updateGeometry();
}

// Reads 1 when no fade is running, which is the end state of a fade.
qreal CrossFadeSwitcher::progress() const
{
    return _fade ? _fade->currentValue().toReal() : 1.0;
}

// Negative measures count as 0. Example: moving from 40 to 10 at progress 0.25 gives lround(40 -
// 30 * 0.25) = lround(32.5) = 33.
template <class Measure>
int CrossFadeSwitcher::blend(Measure measure) const
{
    const int to = _current ? std::max(0, measure(_current.data())) : 0;
    if (!_leaving)
        return to;
    const int from = std::max(0, measure(_leaving.data()));
    return int(std::lround(from + (to - from) * progress()));
}

QSize CrossFadeSwitcher::sizeHint() const
{
    return {blend([](const QWidget* w) { return sizeOf(w).width(); }),
            blend([](const QWidget* w) { return sizeOf(w).height(); })};
}

QSize CrossFadeSwitcher::minimumSizeHint() const
{
    return {blend([](const QWidget* w) { return w->minimumSizeHint().width(); }),
            blend([](const QWidget* w) { return w->minimumSizeHint().height(); })};
}

// True when either child trades height for width, so during a fade the layout keeps asking
// heightForWidth.
bool CrossFadeSwitcher::hasHeightForWidth() const
{
    return (_current && _current->hasHeightForWidth()) || (_leaving && _leaving->hasHeightForWidth());
}

int CrossFadeSwitcher::heightForWidth(int width) const
{
    return blend([width](const QWidget* w) { return heightFor(w, width); });
}

// Re-places the children on each size step the layout makes as the blended hint changes.
void CrossFadeSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

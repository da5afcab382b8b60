#include "UI/Widget/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {

QPropertyAnimation* fade(QWidget* widget, qreal from, qreal to, int durationMs)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity");
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    return animation;
}

} // namespace

CrossFadeSwitcher::CrossFadeSwitcher(int durationMs, QWidget* parent) : QWidget(parent), _durationMs(durationMs) {}

void CrossFadeSwitcher::setChild(QWidget* child)
{
    if (_fade)
        _fade->stop();
    if (_leaving)
        delete _leaving;
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
    _leaving = _current;
    _current = child;
    if (!_leaving)
        return;

    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(fade(_current, 0, 1, _durationMs));
    group->addAnimation(fade(_leaving, 1, 0, _durationMs));
    _current->raise();
    connect(group, &QParallelAnimationGroup::finished, this, [this] {
        if (_leaving)
            delete _leaving;
        if (_current)
            _current->setGraphicsEffect(nullptr);
    });
    _fade = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void CrossFadeSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* child : {_current.data(), _leaving.data()})
        if (child)
            child->setGeometry(rect());
}

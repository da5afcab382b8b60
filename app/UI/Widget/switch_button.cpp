#include "UI/Widget/switch_button.h"

#include "Utility/asset_file.h"

#include <QPainter>

SwitchButton::SwitchButton(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent),
      _value(value),
      _on(assetFilePath(QStringLiteral("assets/images/SwitchOnState.png"))),
      _off(assetFilePath(QStringLiteral("assets/images/SwitchOffState.png")))
{
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setOnChanged(std::move(onChanged));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onChanged)
            _onChanged(!_value);
    });
}

void SwitchButton::setValue(bool value)
{
    _value = value;
    setAccessibleDescription(value ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void SwitchButton::setOnChanged(std::function<void(bool)> onChanged)
{
    _onChanged = std::move(onChanged);
    // Greyed out while it cannot act; the picture itself stays.
    setProperty("inactive", !_onChanged);
    update();
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!_onChanged)
        painter.setOpacity(0.5);
    // A right-to-left screen reads the switch from the right: the knob of on sits at its left.
    if (isRightToLeft()) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawPixmap(rect(), _value ? _on : _off);
}

#include "UI/Widget/pin_button.h"

#include "Utility/asset_file.h"

#include <QPainter>

PinButton::PinButton(bool isPinned, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _isPinned(isPinned)
{
    setObjectName(QStringLiteral("pinButton"));
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

void PinButton::setPinned(bool isPinned)
{
    _isPinned = isPinned;
    update();
}

QString PinButton::shownAsset() const
{
    return _isPinned ? QStringLiteral("assets/images/pinning_select.png") : QStringLiteral("assets/images/pinning.png");
}

void PinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), QPixmap(assetFilePath(shownAsset())));
}

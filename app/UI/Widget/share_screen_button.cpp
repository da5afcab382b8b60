#include "UI/Widget/share_screen_button.h"

#include "Utility/asset_file.h"

#include <QPainter>

ShareScreenButton::ShareScreenButton(bool isSharingScreen, const QString& shareLabel, const QString& stopLabel,
                                     std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _isSharingScreen(isSharingScreen), _shareLabel(shareLabel), _stopLabel(stopLabel)
{
    setObjectName(QStringLiteral("shareScreenButton"));
    setFixedSize(96, 26);
    setCursor(Qt::PointingHandCursor);
    setText(isSharingScreen ? stopLabel : shareLabel);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

void ShareScreenButton::setSharingScreen(bool isSharingScreen)
{
    _isSharingScreen = isSharingScreen;
    setText(isSharingScreen ? _stopLabel : _shareLabel);
    update();
}

void ShareScreenButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bar = _isSharingScreen ? QColor(0xF6, 0xD5, 0xD3) : QColor(0xD3, 0xE2, 0xF8);
    const QColor ink = _isSharingScreen ? QColor(0xC6, 0x28, 0x28) : QColor(0x1E, 0x5A, 0xA8);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    const qreal circle = area.height();
    const QRectF badge(area.right() - circle, area.top(), circle, circle);
    painter.setBrush(ink);
    painter.drawEllipse(badge);
    const QString asset = _isSharingScreen ? QStringLiteral("assets/images/stopShare.png")
                                           : QStringLiteral("assets/images/startShare.png");
    painter.drawPixmap(badge.adjusted(5, 5, -5, -5).toRect(), QPixmap(assetFilePath(asset)));
    painter.setPen(ink);
    painter.drawText(area.adjusted(0, 0, -circle, 0), Qt::AlignCenter, text());
}

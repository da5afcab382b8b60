/*
 * Shows an asset picture, scaled to fit whole and centred in a fixed 42 x 35 button, and runs the
 * given action on click. setAssetPath swaps the picture and repaints.
 */
#include "UI/Widget/image_button.h"

#include "Utility/asset_file.h"

#include <QPainter>

ImageButton::ImageButton(QString assetPath, std::function<void()> onTap, QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAssetPath(assetPath);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void ImageButton::setAssetPath(const QString& assetPath)
{
    _assetPath = assetPath;
    _picture = QPixmap(assetFilePath(assetPath));
    update();
}

void ImageButton::paintEvent(QPaintEvent*)
{
    // A picture that failed to load draws nothing, and the button still takes clicks.
    if (_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Example: an 84 x 35 picture is drawn at 42 x 17.5.
    const QSizeF fitted = QSizeF(_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
    painter.drawPixmap(target, _picture, _picture.rect());
}

/*
 * Draws an icon button in a square widget whose side is fixed from sizeHint. The constructor loads
 * the asset picture once, and paintEvent centres it at its given size. A translucent disc lies
 * behind the picture under the mouse, while pressed, or while the button holds keyboard-driven
 * focus. A click runs the stored action when one was given.
 */
#include "UI/Widget/custom_icon_button.h"

#include "UI/Widget/app_theme.h"
#include "Utility/asset_file.h"

#include <QPainter>

namespace {
constexpr int kMargin = 2;
}

CustomIconButton::CustomIconButton(std::function<void()> onPressed, QString assetPath, qreal width, qreal height,
                                   QWidget* parent)
    : QAbstractButton(parent),
      _assetPath(std::move(assetPath)),
      _picture(assetFilePath(_assetPath)),
      _iconSize(width, height)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

// Example: a 24 x 20 icon gives a side of 24 + 4 + 12 = 40 pixels.
QSize CustomIconButton::sizeHint() const
{
    // Room for the hover disc around the picture.
    const int side = qCeil(qMax(_iconSize.width(), _iconSize.height())) + 2 * kMargin + 12;
    return {side, side};
}

void CustomIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus lights the disc only when the window's focus last moved by keyboard, so clicking the
    // button does not leave it lit.
    if (underMouse() || isDown() || (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))) {
        QColor hover = AppTheme::kHover;
        hover.setAlphaF(isDown() ? 0.45 : 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(rect());
    }
    QRectF target(QPointF(0, 0), _iconSize);
    target.moveCenter(QRectF(rect()).center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Mirrors about the picture's centre: translating by twice the centre's x, then scaling by -1,
    // maps each x to 2c - x.
    if (_isMirroredRightToLeft && layoutDirection() == Qt::RightToLeft) {
        painter.translate(target.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    painter.drawPixmap(target, _picture, _picture.rect());
}

// The disc depends on underMouse, so the button repaints on entering and again on leaving.
void CustomIconButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void CustomIconButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

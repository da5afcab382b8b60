#include "UI/Widget/pin_button.h"

#include "UI/Widget/focus_frame.h"
#include "Utility/asset_file.h"

#include <QPainter>

PinButton::PinButton(bool isPinned, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _isPinned(isPinned)
{
    setObjectName(QStringLiteral("pinButton"));
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was: focus in a row keeps the row expanded.
    setFocusPolicy(Qt::TabFocus);
    // No text key names the pin; its pinned state is told as the checked state.
    setAccessibleName(QStringLiteral("Pin"));
    setCheckable(true);
    setChecked(isPinned);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

void PinButton::setPinned(bool isPinned)
{
    _isPinned = isPinned;
    setChecked(isPinned);
    update();
}

void PinButton::nextCheckState()
{
    // A click only asks for the pin; the state comes back through setPinned, also when the
    // pin is refused.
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
    drawFocusFrame(painter, *this, 4);
}

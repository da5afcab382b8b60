/*
 * Paints a flat, link-style button by hand: the help icon on the side the text reads from, the
 * label beside it, a faint rounded fill while hovered, and a focus frame. The label font is
 * underlined at 12 px. At paint time it shrinks to the room left after the icon rather than being
 * cut, and minimumSizeHint reports the width at the smallest size that shrink reaches. enterEvent
 * and leaveEvent only toggle _isHovered and repaint.
 */
#include "UI/Widget/try_another_connection_method_button.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/focus_frame.h"
#include "UI/Widget/text_fit.h"
#include "Utility/asset_file.h"

#include <QPainter>
#include <QStyle>

namespace {

constexpr int kIcon = 20;
constexpr int kGap = 4;

QFont linkFont(QFont font)
{
    font.setUnderline(true);
    font.setPixelSize(12);
    return font;
}

} // namespace

TryAnotherConnectionMethodButton::TryAnotherConnectionMethodButton(std::function<void()> onPressed, const QString& text,
                                                                   QWidget* parent)
    : QAbstractButton(parent), _icon(assetFilePath(QStringLiteral("assets/images/help.png")))
{
    setObjectName(QStringLiteral("tryAnotherConnectionMethodButton"));
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFont(linkFont(font()));
    // The callback is moved into the lambda and runs on every clicked signal.
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

QSize TryAnotherConnectionMethodButton::sizeHint() const
{
    // Icon, gap, text and a 4 px margin wide; icon plus 4 px high. For example, 100 px of text
    // gives 128 × 24.
    return {kIcon + kGap + fontMetrics().horizontalAdvance(text()) + 4, kIcon + 4};
}

QSize TryAnotherConnectionMethodButton::minimumSizeHint() const
{
    QFont smallest = font();
    // Uses the same floor as shrunkToWidth's default, so the hint is the narrowest the painted
    // text gets.
    smallest.setPixelSize(TextFit::kMinimumPixelSize);
    return {kIcon + kGap + QFontMetrics(smallest).horizontalAdvance(text()) + 4, kIcon + 4};
}

void TryAnotherConnectionMethodButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_isHovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawRoundedRect(rect(), 4, 4);
    }
    // Right to left, the icon goes to the right of the text.
    const Qt::LayoutDirection direction = layoutDirection();
    // Left to right the icon is 2 px from the left edge. visualRect mirrors that to 2 px from the
    // right edge for right-to-left text.
    painter.drawPixmap(QStyle::visualRect(direction, rect(), QRect(2, (height() - kIcon) / 2, kIcon, kIcon)), _icon);
    painter.setPen(AppTheme::kLabel);
    // The text shrinks to its room rather than being cut.
    const QRect textRoom = QStyle::visualRect(direction, rect(), rect().adjusted(kIcon + kGap + 2, 0, -2, 0));
    painter.setFont(TextFit::shrunkToWidth(font(), text(), textRoom.width()));
    // visualAlignment turns AlignLeft into AlignRight for right-to-left text, so the text keeps to
    // the icon's side.
    painter.drawText(textRoom, QStyle::visualAlignment(direction, Qt::AlignVCenter | Qt::AlignLeft), text());
    drawFocusFrame(painter, *this, 4);
}

void TryAnotherConnectionMethodButton::enterEvent(QEnterEvent*)
{
    _isHovered = true;
    update();
}

void TryAnotherConnectionMethodButton::leaveEvent(QEvent*)
{
    _isHovered = false;
    update();
}

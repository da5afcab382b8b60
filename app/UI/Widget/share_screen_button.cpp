/*
 * Draws a pill-shaped button whose colours, picture and label follow the sharing flag: a filled
 * round badge with the start or stop picture at the line's end, the label centred in the rest, and
 * a focus frame. The fixed size comes from minimumSizeHint at construction, sized by the wider
 * label plus padding and room for the badge, so swapping labels never changes the width. A click
 * only runs the given callback; the shown state changes through setSharingScreen.
 */
#include "UI/Widget/share_screen_button.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/focus_frame.h"
#include "Utility/asset_file.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

ShareScreenButton::ShareScreenButton(bool isSharingScreen, const QString& shareLabel, const QString& stopLabel,
                                     std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _isSharingScreen(isSharingScreen), _shareLabel(shareLabel), _stopLabel(stopLabel)
{
    setObjectName(QStringLiteral("shareScreenButton"));
    // The size hint is read once here, so a later font change does not resize the button.
    setFixedSize(minimumSizeHint());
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

QSize ShareScreenButton::minimumSizeHint() const
{
    // Wide enough for the longer of the two labels, so the pill keeps its width when it turns.
    const QFontMetrics metrics(font());
    const int label = std::max(metrics.horizontalAdvance(_shareLabel), metrics.horizontalAdvance(_stopLabel));
    // For example labels 80 and 60 pixels wide give 80 + 2 * kTextPadding + kHeight, unless
    // kMinimumWidth is larger; the added kHeight is the badge's diameter.
    return {std::max(kMinimumWidth, label + 2 * kTextPadding + kHeight), kHeight};
}

QRect ShareScreenButton::textRect() const
{
    // Trims the padding from both ends and the badge's width from the right; visualRect mirrors
    // this in right-to-left, keeping the text clear of a badge on the left.
    return QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(kTextPadding, 0, -height() - kTextPadding, 0));
}

void ShareScreenButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bar = _isSharingScreen ? AppTheme::kStopPill : AppTheme::kSharePill;
    const QColor ink = _isSharingScreen ? AppTheme::kErrorText : AppTheme::kAccent;
    // Inset half a pixel so antialiased edges stay inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    // A radius of half the height makes both ends semicircles.
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    const qreal circle = area.height();
    // The badge sits at the end of the line: the left end in a right to left language.
    const QRectF badge(isRightToLeft() ? area.left() : area.right() - circle, area.top(), circle, circle);
    painter.setBrush(ink);
    painter.drawEllipse(badge);
    const QString asset = _isSharingScreen ? QStringLiteral("assets/images/stopShare.png")
                                           : QStringLiteral("assets/images/startShare.png");
    // The picture sits 5 pixels inside the badge on each side.
    painter.drawPixmap(badge.adjusted(5, 5, -5, -5).toRect(), QPixmap(assetFilePath(asset)));
    painter.setPen(ink);
    painter.drawText(textRect(), Qt::AlignCenter, text());
    drawFocusFrame(painter, *this, area.height() / 2);
}

/*
 * Draws one of two SVG pictures, scaled to fit and centred in the button, choosing the selected
 * one while the button is selected or hovered. The enter and leave events flip the hover flag and
 * repaint, and setSelected does the same for the selection. Both renderers are loaded once, in the
 * constructor.
 */
#include "UI/Widget/svg_button.h"

#include "Utility/asset_file.h"

#include <QPainter>

// The renderers are built from the member strings, not from the parameters, which have already
// been moved from. This works because the asset strings are declared before the renderers.
SvgButton::SvgButton(QString unselectedAsset, QString selectedAsset, bool selected, std::function<void()> onTap,
                     QWidget* parent)
    : QAbstractButton(parent),
      _unselectedAsset(std::move(unselectedAsset)),
      _selectedAsset(std::move(selectedAsset)),
      _unselected(assetFilePath(_unselectedAsset)),
      _selectedPicture(assetFilePath(_selectedAsset)),
      _selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With an empty onTap, a click does nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void SvgButton::setSelected(bool selected)
{
    _selected = selected;
    update();
}

const QString& SvgButton::shownAsset() const
{
    // Makes the same choice as paintEvent, so it names the asset on screen.
    return _selected || _hovered ? _selectedAsset : _unselectedAsset;
}

void SvgButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer& picture = _selected || _hovered ? _selectedPicture : _unselected;
    // Example: a 24×12 picture in a 40×40 button is scaled to 40×20 and centred, leaving 10 px
    // above and below.
    const QSizeF fitted = QSizeF(picture.defaultSize()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
    picture.render(&painter, target);
}

void SvgButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    _hovered = true;
    update();
}

void SvgButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    _hovered = false;
    update();
}

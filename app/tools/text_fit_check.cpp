#include "tools/text_fit_check.h"

#include "UI/Widget/show_folder_path_text.h"
#include "tools/shown_widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr QChar kEllipsis(0x2026);
// Rounding of fractional advances.
constexpr int kSlack = 1;

QString describe(const QWidget* widget, const QString& text, const QString& problem)
{
    return QStringLiteral("%1 \"%2\": %3")
        .arg(widgetName(widget), QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), problem);
}

QString sizes(QSize need, QSize room)
{
    return QStringLiteral("needs %1x%2, has %3x%4")
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// One line is cut only where its glyphs are: the font's line height holds room above and below
// them that a tight box may leave out.
int inkHeight(const QFontMetrics& metrics, const QString& text)
{
    if (text.contains(QLatin1Char('\n')))
        return metrics.size(Qt::TextShowMnemonic, text).height();
    return metrics.tightBoundingRect(text).height();
}

bool fits(QSize need, QSize room)
{
    return need.width() <= room.width() + kSlack && need.height() <= room.height() + kSlack;
}

// Whether the user can bring what lies beyond the scroll area's viewport into view in that
// direction: by its bar, or because the area places a widget it does not resize to the viewport
// itself (such as a path shown by its end). A hidden bar over a widget meant to fit the viewport
// only hides a cut.
bool scrolls(const QAbstractScrollArea& area, Qt::Orientation direction)
{
    const auto* scrollArea = qobject_cast<const QScrollArea*>(&area);
    if (scrollArea && !scrollArea->widgetResizable())
        return true;
    return (direction == Qt::Horizontal ? area.horizontalScrollBarPolicy() : area.verticalScrollBarPolicy()) !=
           Qt::ScrollBarAlwaysOff;
}

// The ancestor up to root that cuts what the widget draws in drawn, if any. A scroll area's
// viewport cuts only across a direction it cannot scroll; along one it can, what lies beyond it
// is scrolled into view, so only the part within it is looked at further up.
std::optional<QString> clippingAncestor(const QWidget* widget, const QRect& drawn, const QWidget* root)
{
    QRect place = drawn;
    for (const QWidget* child = widget; child != root && !child->isWindow(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        if (!parent)
            break;
        place.translate(child->pos());
        const QRect room = parent->rect();
        const auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (scrollArea && scrollArea->viewport() == parent) {
            if (scrolls(*scrollArea, Qt::Horizontal)) {
                place.setLeft(std::max(place.left(), room.left()));
                place.setRight(std::min(place.right(), room.right()));
            }
            if (scrolls(*scrollArea, Qt::Vertical)) {
                place.setTop(std::max(place.top(), room.top()));
                place.setBottom(std::min(place.bottom(), room.bottom()));
            }
            // Scrolled out of view: the user scrolls to it.
            if (place.isEmpty())
                return std::nullopt;
        }
        if (place.left() < room.left() - kSlack || place.right() > room.right() + kSlack ||
            place.top() < room.top() - kSlack || place.bottom() > room.bottom() + kSlack)
            return widgetName(parent);
    }
    return std::nullopt;
}

void checkClipping(const QWidget* widget, const QString& text, const QRect& drawn, const QWidget* root,
                   QStringList& found)
{
    if (const auto ancestor = clippingAncestor(widget, drawn, root))
        found << describe(widget, text, QStringLiteral("cut by ") + *ancestor);
}

void checkLabel(const QLabel* label, const QWidget* root, QStringList& found)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    if (text.contains(kEllipsis))
        found << describe(label, text, QStringLiteral("shortened with an ellipsis"));
    const QRect contents = label->contentsRect();
    if (label->wordWrap()) {
        // The longest word must fit the width, the wrapped lines the height.
        const QSize need(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        if (!fits(need, label->size()))
            found << describe(label, text, QStringLiteral("wrapped, ") + sizes(need, label->size()));
        const QSize lines(contents.width(), qMin(need.height(), contents.height()));
        checkClipping(label, text, QStyle::alignedRect(label->layoutDirection(), label->alignment(), lines, contents),
                      root, found);
        return;
    }
    const QSize need(label->sizeHint().width(), inkHeight(label->fontMetrics(), text));
    const QSize room(label->width(), contents.height());
    if (!fits(need, room))
        found << describe(label, text, sizes(need, room));
    checkClipping(
        label, text,
        QStyle::alignedRect(label->layoutDirection(), label->alignment(), need.boundedTo(contents.size()), contents),
        root, found);
}

void checkButton(const QAbstractButton* button, const QWidget* root, QStringList& found)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    checkClipping(button, text, button->rect(), root, found);
    if (text.contains(kEllipsis))
        found << describe(button, text, QStringLiteral("shortened with an ellipsis"));
    const QSize textSize(button->fontMetrics().size(Qt::TextShowMnemonic, text).width(),
                         inkHeight(button->fontMetrics(), text));
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    QStyle::SubElement contents;
    if (qobject_cast<const QPushButton*>(button))
        contents = QStyle::SE_PushButtonContents;
    else if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else {
        // A button that draws itself reports the least room its text needs.
        const QSize need = button->minimumSizeHint();
        if (need.isValid() && !fits(need, button->size()))
            found << describe(button, text, sizes(need, button->size()));
        return;
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QSize need = textSize;
    if (!button->icon().isNull())
        need.rwidth() += button->iconSize().width() + 4;
    if (!fits(need, room.size()))
        found << describe(button, text, sizes(need, room.size()));
}

// A path box shows its path's end; only its start is left to scrolling.
void checkPathEnd(const ShowFolderPathText* box, QStringList& found)
{
    const auto* label = qobject_cast<const QLabel*>(box->widget());
    if (!label || label->text().isEmpty())
        return;
    const auto [left, right] = drawnSpan(label, int(label->text().size()) - 1);
    const QRect view = box->viewport()->rect();
    if (label->x() + left < view.left() - kSlack || label->x() + right > view.right() + 1 + kSlack)
        found << describe(box, box->text(), QStringLiteral("its end is out of view"));
}

} // namespace

std::pair<qreal, qreal> drawnSpan(const QLabel* label, int index)
{
    const QString text = label->text();
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 2);
    layout.endLayout();
    const QRectF natural = line.naturalTextRect();
    const QRect block =
        QStyle::alignedRect(Qt::LeftToRight, QStyle::visualAlignment(direction, label->alignment()),
                            QSize(qCeil(natural.width()), qCeil(natural.height())), label->contentsRect());
    // Between the cursor before the character and the one after it.
    const qreal before = line.cursorToX(index) - natural.left();
    const qreal after = line.cursorToX(index + 1) - natural.left();
    return {block.left() + std::min(before, after), block.left() + std::max(before, after)};
}

QStringList findCutTexts(const QWidget* root)
{
    QStringList found;
    for (const QWidget* widget : shownWidgets(root)) {
        if (const auto* box = qobject_cast<const ShowFolderPathText*>(widget))
            checkPathEnd(box, found);
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            checkLabel(label, root, found);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            checkButton(button, root, found);
    }
    return found;
}

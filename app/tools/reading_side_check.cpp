#include "tools/reading_side_check.h"

#include "tools/shown_widgets.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocumentFragment>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Glyph bearings and the rounding of a centred text's place.
constexpr int kSideSlack = 4;

struct InkBand {
    int left;
    int right;
    int top;
    int bottom;
};

// What the widget paints itself, over no background and without its children.
QImage paintedAlone(const QWidget* widget)
{
    QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Painting a widget into a picture changes nothing of it.
    const_cast<QWidget*>(widget)->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    return picture;
}

// The most common colour within room: the widget's own background, or none.
QRgb backgroundOf(const QImage& picture, const QRect& room)
{
    QHash<QRgb, int> counts;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            ++counts[picture.pixel(x, y)];
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    return most == counts.cend() ? QRgb(0) : most.key();
}

// The rows of ink within room, each with the columns where anything else than the background is
// drawn, in bands of rows with ink.
QList<InkBand> inkRows(const QImage& picture, const QRect& room)
{
    const QRgb background = backgroundOf(picture, room);
    QList<InkBand> bands;
    std::optional<InkBand> open;
    for (int y = room.top(); y <= room.bottom(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = room.left(); x <= room.right(); ++x) {
            if (picture.pixel(x, y) == background)
                continue;
            left = left < 0 ? x : left;
            right = x;
        }
        if (left < 0) {
            if (open)
                bands << *open;
            open.reset();
            continue;
        }
        open = open ? InkBand{std::min(open->left, left), std::max(open->right, right), open->top, y}
                    : InkBand{left, right, y, y};
    }
    if (open)
        bands << *open;
    return bands;
}

// The ink of each line of text: bands of rows lower than a letter's body (an i's dot, marks above
// or below the letters) belong to the nearest line.
QList<InkBand> inkLines(const QImage& picture, const QRect& room, int letterHeight)
{
    QList<InkBand> bands = inkRows(picture, room);
    const auto lowerThanALetter = [letterHeight](const InkBand& band) {
        return band.bottom - band.top + 1 < letterHeight;
    };
    for (qsizetype i = 0; bands.size() > 1 && i < bands.size();) {
        if (!lowerThanALetter(bands.at(i))) {
            ++i;
            continue;
        }
        const int gapAbove = i > 0 ? bands.at(i).top - bands.at(i - 1).bottom : std::numeric_limits<int>::max();
        const int gapBelow =
            i + 1 < bands.size() ? bands.at(i + 1).top - bands.at(i).bottom : std::numeric_limits<int>::max();
        const qsizetype into = gapAbove <= gapBelow ? i - 1 : i + 1;
        InkBand& line = bands[into];
        const InkBand& mark = bands.at(i);
        line = InkBand{std::min(line.left, mark.left), std::max(line.right, mark.right), std::min(line.top, mark.top),
                       std::max(line.bottom, mark.bottom)};
        bands.removeAt(i);
        i = 0;
    }
    return bands;
}

// Where a field draws its line of text: within its frame and padding, and only as high as the line,
// as the frame may draw a shade along it.
QRect textRoom(const QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                               .marginsRemoved(field->textMargins());
    const int line = field->fontMetrics().height();
    return QRect(contents.left(), contents.center().y() - line / 2, contents.width(), line).intersected(contents);
}

// The label's text as the user reads it: a link's words without their markup.
QString shownText(const QLabel* label)
{
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

void check(const QWidget* widget, const QString& text, QRect room, QStringList& found)
{
    if (text.isEmpty())
        return;
    room = room.intersected(widget->rect());
    if (room.isEmpty())
        return;
    const bool rightToLeft = widget->isRightToLeft();
    for (const InkBand& band : inkLines(paintedAlone(widget), room, widget->fontMetrics().xHeight() * 4 / 5)) {
        const int leftGap = band.left - room.left();
        const int rightGap = room.right() - band.right;
        const int away = rightToLeft ? rightGap - leftGap : leftGap - rightGap;
        if (away <= kSideSlack)
            continue;
        found << QStringLiteral("%1 \"%2\": sits at the %3 of a %4 screen, %5 px from its reading side")
                     .arg(widgetName(widget), QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                          rightToLeft ? QStringLiteral("left") : QStringLiteral("right"),
                          rightToLeft ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"))
                     .arg(rightToLeft ? rightGap : leftGap);
        return;
    }
}

} // namespace

QStringList findTextsAwayFromReadingSide(const QWidget* root)
{
    QStringList found;
    for (const QWidget* widget : shownWidgets(root)) {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            check(label, shownText(label), label->contentsRect(), found);
        else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            check(field, field->text().isEmpty() ? field->placeholderText() : field->text(), textRoom(field), found);
    }
    return found;
}

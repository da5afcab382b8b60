#include "tools/text_fit_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace {

constexpr QChar kEllipsis(0x2026);
// Rounding of fractional advances.
constexpr int kSlack = 1;

QString describe(const QWidget* widget, const QString& text, const QString& problem)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return QStringLiteral("%1 \"%2\": %3")
        .arg(name, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), problem);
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

void checkLabel(const QLabel* label, QStringList& found)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    if (text.contains(kEllipsis))
        found << describe(label, text, QStringLiteral("shortened with an ellipsis"));
    if (label->wordWrap()) {
        // The longest word must fit the width, the wrapped lines the height.
        const QSize need(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        if (!fits(need, label->size()))
            found << describe(label, text, QStringLiteral("wrapped, ") + sizes(need, label->size()));
        return;
    }
    const QSize need(label->sizeHint().width(), inkHeight(label->fontMetrics(), text));
    const QSize room(label->width(), label->contentsRect().height());
    if (!fits(need, room))
        found << describe(label, text, sizes(need, room));
}

void checkButton(const QAbstractButton* button, QStringList& found)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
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

} // namespace

QStringList findCutTexts(const QWidget* root)
{
    QStringList found;
    QList<const QWidget*> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        if (widget->width() <= 0 || widget->height() <= 0)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            checkLabel(label, found);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            checkButton(button, found);
    }
    return found;
}

#include "UI/Widget/reading_side.h"

#include <QEvent>
#include <QLabel>

namespace {

void align(QLabel* label)
{
    const Qt::Alignment side = label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(Qt::AlignAbsolute | side | (label->alignment() & Qt::AlignVertical_Mask));
}

// Aligns the label again when its direction changes, as it does when it joins a mirrored parent.
class ReadingSide : public QObject {
public:
    explicit ReadingSide(QLabel* label) : QObject(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            align(static_cast<QLabel*>(watched));
        return false;
    }
};

} // namespace

void alignToReadingSide(QLabel* label)
{
    align(label);
    new ReadingSide(label);
}

QString inReadingOrder(const QString& text, Qt::LayoutDirection direction)
{
    const bool rightToLeft = direction == Qt::RightToLeft;
    if (text.isRightToLeft() == rightToLeft)
        return text;
    constexpr QChar kLeftToRightMark(0x200E);
    constexpr QChar kRightToLeftMark(0x200F);
    return (rightToLeft ? kRightToLeftMark : kLeftToRightMark) + text;
}

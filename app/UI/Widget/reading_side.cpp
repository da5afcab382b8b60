#include "UI/Widget/reading_side.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// The alignment this placed last, kept on the widget: while the widget still has it, a change of
// direction places it again.
constexpr char kPlacedAlignment[] = "readingSideAlignment";

template <class TextWidget>
void place(TextWidget* widget)
{
    const Qt::Alignment current = widget->alignment();
    const QVariant placed = widget->property(kPlacedAlignment);
    const Qt::Alignment horizontal = current & Qt::AlignHorizontal_Mask;
    const bool leading = horizontal == Qt::AlignLeading || horizontal == Qt::Alignment();
    if (placed.isValid() ? placed.toInt() != int(current) : !leading)
        return;
    const Qt::Alignment side = widget->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment aligned = Qt::AlignAbsolute | side | (current & Qt::AlignVertical_Mask);
    widget->setAlignment(aligned);
    widget->setProperty(kPlacedAlignment, int(aligned));
}

// Places each label and field as it is polished for its first showing, and again when its
// direction changes, as it does when it joins a mirrored parent.
class ReadingSide : public QObject {
public:
    explicit ReadingSide(QCoreApplication* application) : QObject(application)
    {
        setObjectName(QStringLiteral("readingSide"));
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::LayoutDirectionChange)
            return false;
        if (auto* label = qobject_cast<QLabel*>(watched))
            place(label);
        else if (auto* field = qobject_cast<QLineEdit*>(watched))
            place(field);
        return false;
    }
};

} // namespace

void placeTextsAtReadingSide(QCoreApplication* application)
{
    if (!application->findChild<QObject*>(QStringLiteral("readingSide"), Qt::FindDirectChildrenOnly))
        new ReadingSide(application);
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

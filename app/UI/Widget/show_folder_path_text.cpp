#include "UI/Widget/show_folder_path_text.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/reading_side.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

ShowFolderPathText::ShowFolderPathText(const QString& text, int boxWidth, int boxHeight, int pixelSize,
                                       qreal sideMargin, QWidget* parent)
    : QScrollArea(parent), _label(new QLabel), _sideMargin(sideMargin)
{
    setObjectName(QStringLiteral("ShowFolderPathText"));
    setFixedSize(boxWidth, boxHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setViewportMargins(qRound(sideMargin), 0, qRound(sideMargin), 0);
    setStyleSheet(QStringLiteral("ShowFolderPathText { background: rgba(120, 130, 150, 50); border-radius: 4px; }"));
    viewport()->setAutoFillBackground(false);
    QFont font(AppTheme::kFontFamily);
    font.setPixelSize(pixelSize);
    _label->setFont(font);
    _label->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(AppTheme::kLabel.name()));
    _label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _label->setAutoFillBackground(false);
    setWidget(_label);
    setText(text);
}

void ShowFolderPathText::setText(const QString& text)
{
    _path = text;
    // A path reads left to right in every language, a folder name in another script keeping
    // its own order within it: its end is then at the right.
    _label->setText(inReadingOrder(text, Qt::LeftToRight));
    place();
}

QString ShowFolderPathText::text() const
{
    return _path;
}

bool ShowFolderPathText::isOverflowing() const
{
    return QFontMetricsF(_label->font()).horizontalAdvance(_path) > width() - 2 * _sideMargin;
}

void ShowFolderPathText::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    place();
}

void ShowFolderPathText::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void ShowFolderPathText::place()
{
    const int available = width() - 2 * qRound(_sideMargin);
    const int textWidth = qCeil(QFontMetricsF(_label->font()).horizontalAdvance(_path));
    const bool overflowing = isOverflowing();
    // A path that fits sits at the side the screen reads from; a longer one ends at the right.
    const bool right = overflowing || isRightToLeft();
    _label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (right ? Qt::AlignRight : Qt::AlignLeft));
    _label->resize(std::max(available, textWidth + 1), height());
    // The label's right edge shows at the scroll's end, or at its start in a right-to-left area.
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(isRightToLeft() ? bar->minimum() : bar->maximum());
}

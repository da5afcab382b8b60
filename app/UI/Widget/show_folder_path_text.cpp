#include "UI/Widget/show_folder_path_text.h"

#include "UI/Widget/app_theme.h"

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
    _label->setText(text);
    place();
}

QString ShowFolderPathText::text() const
{
    return _label->text();
}

bool ShowFolderPathText::isOverflowing() const
{
    return QFontMetricsF(_label->font()).horizontalAdvance(_label->text()) > width() - 2 * _sideMargin;
}

void ShowFolderPathText::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    place();
}

void ShowFolderPathText::place()
{
    const int available = width() - 2 * qRound(_sideMargin);
    const int textWidth = qCeil(QFontMetricsF(_label->font()).horizontalAdvance(_label->text()));
    const bool overflowing = isOverflowing();
    _label->setAlignment(Qt::AlignVCenter | (overflowing ? Qt::AlignRight : Qt::AlignLeft));
    _label->resize(std::max(available, textWidth + 1), height());
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(overflowing ? bar->maximum() : 0);
}

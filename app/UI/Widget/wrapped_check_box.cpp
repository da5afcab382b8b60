/*
 * Pairs a bare check box with a separate word-wrapping label, so the text can wrap. The widget
 * reads and writes its state through the box and forwards the box's toggled signal as its own. A
 * filter on the label turns a left click on the text into a toggle.
 */
#include "UI/Widget/wrapped_check_box.h"

#include "UI/Widget/app_theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

WrappedCheckBox::WrappedCheckBox(const QString& text, bool checked, QWidget* parent)
    : QWidget(parent), _box(new QCheckBox), _label(new QLabel(text))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    _box->setChecked(checked);
    _box->setAccessibleName(text);
    _box->setCursor(Qt::PointingHandCursor);
    _label->setWordWrap(true);
    _label->setTextFormat(Qt::PlainText);
    _label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    // Two line spacings plus 4 px, so even a long text shows on at most two lines.
    _label->setMaximumHeight(QFontMetrics(_label->font()).lineSpacing() * 2 + 4);
    _label->installEventFilter(this);
    layout->addWidget(_box, 0, Qt::AlignTop);
    layout->addWidget(_label, 1);
    connect(_box, &QCheckBox::toggled, this, &WrappedCheckBox::toggled);
}

bool WrappedCheckBox::isChecked() const
{
    return _box->isChecked();
}

void WrappedCheckBox::setChecked(bool checked)
{
    _box->setChecked(checked);
}

bool WrappedCheckBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on an enabled widget toggles; returning true keeps that release
    // from reaching the label.
    if (watched == _label && event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _box->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

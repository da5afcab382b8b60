/*
 * Puts a SegmentField of up to six digits and a hint label over the same rectangle and shows the
 * hint only while _isHintVisible is set. Three things set that flag: the input's valueChanged
 * (true for empty text), setExpanded (true when expanded and empty) and the shared connection
 * notifier (false on connected). Each change calls refresh, which applies the flag and rebuilds
 * the input's style sheet from the outline setting. resizeEvent keeps both children as large as
 * the widget and shrinks the hint's font to fit its width.
 */
#include "UI/Widget/connection_code_field.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/text_fit.h"

#include <QLabel>

ConnectionCodeField::ConnectionCodeField(std::shared_ptr<ConnectionStateNotifier> connectionState, const QString& hint,
                                         QWidget* parent)
    : QWidget(parent),
      _connectionState(std::move(connectionState)),
      _input(new SegmentField(kMaxDigits, false, this)),
      _hint(new QLabel(hint, this))
{
    setMinimumHeight(48);
    _input->setObjectName(QStringLiteral("connectionCodeInput"));
    // The code reads left to right in every language.
    _input->setLayoutDirection(Qt::LeftToRight);
    _input->setAccessibleName(hint);
    QFont font = _input->font();
    font.setPixelSize(26);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    _input->setFont(font);
    _hint->setObjectName(QStringLiteral("connectionCodeHint"));
    // Clicks on the hint text pass through to the input lying under it.
    _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    _hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::kHintText.name()));
    _hint->setContentsMargins(kHintPadding, 0, kHintPadding, 0);
    connect(_input, &SegmentField::valueChanged, this, [this](const QString& text) {
        _isHintVisible = text.isEmpty();
        refresh();
    });
    // _listener keeps the subscription alive. On connected the hint goes away even when the field
    // is empty.
    _listener = _connectionState->addListener([this](const auto&, const ConnectionState::Ptr& next) {
        if (next->kind() == ConnectionState::Case::connected) {
            _isHintVisible = false;
            refresh();
        }
    });
    // Applies the starting flags: hint hidden and outline on.
    refresh();
}

void ConnectionCodeField::setExpanded(bool expanded)
{
    // Without this early return, a repeated setExpanded(true) would show the hint again after a
    // connected state had hidden it.
    if (expanded == _isExpanded)
        return;
    _isExpanded = expanded;
    _isHintVisible = expanded && _input->text().isEmpty();
    refresh();
}

void ConnectionCodeField::setOutlined(bool outlined)
{
    _isOutlined = outlined;
    refresh();
}

void ConnectionCodeField::resizeEvent(QResizeEvent*)
{
    _input->setGeometry(rect());
    _hint->setGeometry(rect());
    // The hint is scaled down to fit the box rather than cut.
    QFont font = this->font();
    font.setPixelSize(kHintPixelSize);
    // The width available to the hint is the widget's width minus the padding on both sides. For
    // example, 300 px leaves 272 px for the 15 px hint font.
    _hint->setFont(TextFit::shrunkToWidth(font, _hint->text(), width() - 2 * kHintPadding));
}

void ConnectionCodeField::refresh()
{
    _hint->setVisible(_isHintVisible);
    // When outlined, the resting border takes the divider colour. Otherwise it is white, which
    // matches the background, so no border shows. The focused border is 2 px in the divider
    // colour.
    const QString rest = _isOutlined ? AppTheme::kDivider.name() : QStringLiteral("white");
    _input->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 8px;"
                                         " padding: 0 12px; color: %2; }"
                                         "QLineEdit:focus { border: 2px solid %3; }")
                              .arg(rest, AppTheme::kLabel.name(), AppTheme::kDivider.name()));
}

/*
 * Lays a QLineEdit under two labels that let clicks through: one shows the elided nickname on a
 * tinted box while the input is not being edited, the other shows the hint while the text is
 * empty. refresh recomputes both flags and the input's style sheet from focus, text and the row
 * flag; it runs at construction, on each text change, on setRowFocused and, queued, after the
 * input gains or loses focus. The read-only variant has a single label holding either the elided
 * nickname at the usual size or the whole hint, shrunk to fit.
 */
#include "UI/Widget/nickname_text_field.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/text_fit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 28;
constexpr int kTextMargin = 8;
constexpr int kHintPixelSize = 12;

// The hint's pixel size: its usual size, scaled down until the whole hint fits the box.
int hintPixelSize(const QString& hint, QFont font)
{
    // The font arrives as a copy, so setting its size here leaves the label's own font unchanged.
    font.setPixelSize(kHintPixelSize);
    // The whole hint at any size: it is the box's only explanation.
    return TextFit::shrunkToWidth(font, hint, kWidth - 2 * kTextMargin, 1).pixelSize();
}

} // namespace

NicknameTextField::NicknameTextField(const QString& hint, QWidget* parent)
    : QWidget(parent), _input(new QLineEdit(this)), _label(new QLabel(this)), _hint(new QLabel(hint, this))
{
    setFixedSize(kWidth, kHeight);
    _input->setObjectName(QStringLiteral("nicknameInput"));
    _input->setAccessibleName(hint);
    _input->setMaxLength(kMaxLength);
    _input->setGeometry(rect());
    // The filter lets this widget see the input's focus changes without subclassing QLineEdit.
    _input->installEventFilter(this);
    for (QLabel* overlay : {_label, _hint}) {
        // Clicks pass through the overlays to the input beneath, so tapping the label or the hint
        // starts editing.
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
        overlay->setGeometry(rect());
    }
    _label->setObjectName(QStringLiteral("nicknameLabel"));
    _label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    _hint->setObjectName(QStringLiteral("nicknameHint"));
    _hint->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                             .arg(AppTheme::kHintText.name())
                             .arg(hintPixelSize(hint, _hint->font())));
    connect(_input, &QLineEdit::textChanged, this, &NicknameTextField::refresh);
    refresh();
}

void NicknameTextField::setRowFocused(bool focused)
{
    _isRowFocused = focused;
    refresh();
}

bool NicknameTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QMetaObject::invokeMethod(this, &NicknameTextField::refresh, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void NicknameTextField::resizeEvent(QResizeEvent*)
{
    // All three children cover the whole area, so they stay stacked exactly over each other.
    for (QWidget* child : {static_cast<QWidget*>(_input), static_cast<QWidget*>(_label), static_cast<QWidget*>(_hint)})
        child->setGeometry(rect());
}

void NicknameTextField::refresh()
{
    const bool editing = _input->hasFocus();
    const QString text = _input->text();
    // The label shows only while not editing and the text is non-empty; the hint shows whenever
    // the text is empty, while editing too.
    _isTextShown = !editing && !text.isEmpty();
    _isHintShown = text.isEmpty();
    _hint->setVisible(_isHintShown);
    // Elided to the width minus both margins, 150 - 16 = 134 pixels at the fixed size.
    _label->setText(_label->fontMetrics().elidedText(text, Qt::ElideRight, width() - 2 * kTextMargin));
    _label->setVisible(_isTextShown);
    const bool framed = editing || _isTextShown || _isRowFocused;
    // Accent frame while editing, divider frame when the label shows or the row is expanded, none
    // otherwise; the border is 2 pixels while editing and 1 otherwise.
    const QString frame = editing  ? AppTheme::kAccent.name()
                          : framed ? AppTheme::kDivider.name()
                                   : QStringLiteral("transparent");
    const QString fill = _isTextShown ? AppTheme::kHighlight.name() : QStringLiteral("white");
    // While the label shows, the input's own text is drawn invisibly.
    const QString textColor = _isTextShown ? QStringLiteral("transparent") : AppTheme::kLabel.name();
    _input->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: 6px;"
                                         " padding: 0 6px; color: %4; font-size: 13px; }")
                              .arg(fill, editing ? QStringLiteral("2") : QStringLiteral("1"), frame, textColor));
}

ReadOnlyNicknameTextField::ReadOnlyNicknameTextField(const QString& nickname, const QString& hint, QWidget* parent)
    : QWidget(parent), _label(new QLabel(this)), _hintText(hint)
{
    setFixedSize(kWidth, kHeight);
    _label->setGeometry(rect());
    _label->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    setNickname(nickname);
}

void ReadOnlyNicknameTextField::setNickname(const QString& nickname)
{
    const bool empty = nickname.isEmpty();
    _label->setProperty("isHint", empty);
    _label->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 6px; color: %3;"
                                         " font-size: %4px; }")
                              .arg(empty ? QStringLiteral("white") : AppTheme::kHighlight.name(),
                                   empty ? AppTheme::kDisabledText.name() : AppTheme::kAccent.name(),
                                   empty ? AppTheme::kHintText.name() : AppTheme::kLabel.name())
                              .arg(empty ? hintPixelSize(_hintText, _label->font()) : kHintPixelSize));
    // Polishing applies the new style sheet now, so the font metrics used below measure the new
    // pixel size.
    _label->ensurePolished();
    _label->setText(empty ? _hintText
                          : _label->fontMetrics().elidedText(nickname, Qt::ElideRight, kWidth - 2 * kTextMargin));
}

QString ReadOnlyNicknameTextField::shownText() const
{
    // The elided text, ending in an ellipsis when the nickname was cut, or the hint.
    return _label->text();
}

#include "UI/Widget/segment_field.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

QChar normalized(QChar c)
{
    if (c == QChar(0xFF0E))
        return QLatin1Char('.');
    if (c.isDigit() && c.digitValue() >= 0 && c.digitValue() <= 9 && c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return QLatin1Char(char('0' + c.digitValue()));
    return c;
}

// What an edit put in place of what it replaced: the text between the parts that both share.
QString insertedPart(const QString& before, const QString& after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return after.mid(prefix, after.size() - prefix - suffix);
}

} // namespace

SegmentField::SegmentField(int maxLength, bool allowsDot, QWidget* parent)
    : QLineEdit(parent), _maxLength(maxLength), _allowsDot(allowsDot)
{
    setInputMethodHints(allowsDot ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) { onTextEdited(edited, _value); });
    // The field announces a user edit before its own textChanged, so a correction made in
    // between is followed by a stale textChanged of the uncorrected text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& changed) {
        if (changed != text())
            return;
        _value = changed;
        emit valueChanged(changed);
    });
}

QString SegmentField::filtered(const QString& text) const
{
    QString result;
    for (QChar c : text) {
        c = normalized(c);
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (_allowsDot && c == QLatin1Char('.')))
            result.append(c);
    }
    return result;
}

void SegmentField::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    _typing = event->text().size() == 1 && !event->matches(QKeySequence::Paste);
    QLineEdit::keyPressEvent(event);
    _typing = false;
}

void SegmentField::inputMethodEvent(QInputMethodEvent* event)
{
    // A pre-edit string is shown by the field but never becomes its text: only the committed
    // characters pass the filter, so a composition cannot bring letters in.
    const QString before = text();
    const int edits = _edits;
    QLineEdit::inputMethodEvent(event);
    if (!event->commitString().isEmpty() && text() != before && edits == _edits)
        onTextEdited(text(), before);
}

void SegmentField::onTextEdited(const QString& text, QString before)
{
    ++_edits;
    if (_refusesStrayCharacters && !_typing) {
        const QString inserted = insertedPart(before, text).trimmed();
        if (filtered(inserted).size() != inserted.size()) {
            const int caret = cursorPosition() - int(text.size() - before.size());
            setText(before);
            setCursorPosition(qBound(0, caret, int(before.size())));
            return;
        }
    }
    int caret = cursorPosition();
    QString edited = text;
    QString rest;
    // A dot typed after the last character only ends the part: it goes on to the owner.
    const bool endingDot =
        _allowsDot && caret > 0 && caret == edited.size() && normalized(edited.at(caret - 1)) == QLatin1Char('.');
    if (_typing && filtered(edited).size() > _maxLength && caret > 0 && !endingDot) {
        // One typed character into a full field is refused.
        edited.remove(caret - 1, 1);
        --caret;
    }
    const int keptBeforeCaret = filtered(edited.left(caret)).size();
    QString clean = filtered(edited);
    if (clean.size() > _maxLength) {
        rest = clean.mid(_maxLength);
        clean.truncate(_maxLength);
    }
    if (clean != text) {
        // Not silenced: textChanged listeners must end with the text the field keeps.
        setText(clean);
        setCursorPosition(qMin<int>(keptBeforeCaret, clean.size()));
    }
    // Only dropped or refused characters: the text is as it was, and so is everything else.
    if (clean != text && clean == before && rest.isEmpty())
        return;
    emit userEdited(clean, rest, before);
}

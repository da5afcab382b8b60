#pragma once

#include <QLineEdit>

// A one-line field for digits (and, where allowed, "."): every other character, typed, pasted
// or committed by an input method, is dropped; full-width digits and the full-width full stop
// count as their ASCII forms. A field may instead refuse a paste or input-method commit with any
// such character in it (spaces around it aside) as a whole. The field holds at most maxLength characters; what a paste
// or an input-method commit brings beyond that is handed on with the edit, so a group of fields can pass it to the next
// field. A typed character that the full field refuses, or a character the filter drops, is no edit at all: nothing is
// reported. Key-downs are reported before the field edits.
class SegmentField : public QLineEdit {
    Q_OBJECT
public:
    SegmentField(int maxLength, bool allowsDot, QWidget* parent = nullptr);

    int maxSegmentLength() const { return _maxLength; }
    // On: a multi-character insertion with a character the filter would drop (spaces around
    // it aside) leaves the field as it was, since what remains of it would mean something else.
    void setRefusesStrayCharacters(bool refuses) { _refusesStrayCharacters = refuses; }
    // The accepted characters of text, in order.
    QString filtered(const QString& text) const;

signals:
    // A key-down (repeats included), before the field applies its own editing.
    void keyDown(QKeyEvent* event);
    // The text changed, by the user or the program, to what the field keeps. Unlike
    // textChanged it never reports a text that the filter is about to replace.
    void valueChanged(const QString& text);
    // The user changed the text; text is already filtered and cut, overflow holds the accepted
    // characters a multi-character insertion brought beyond the field's room, and previous the
    // text before the edit.
    void userEdited(const QString& text, const QString& overflow, const QString& previous);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // before: the field's text ahead of the edit.
    void onTextEdited(const QString& text, QString before);

    int _maxLength;
    bool _allowsDot;
    bool _refusesStrayCharacters = false;
    bool _typing = false;
    // The last text announced by valueChanged: the text before a user edit.
    QString _value;
    int _edits = 0;
};

#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// A history row's nickname: while not edited, the nickname is drawn as a label on a tinted box
// (or the hint when there is none); while edited, the plain input. At most 16 characters.
class NicknameTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 16;

    explicit NicknameTextField(const QString& hint, QWidget* parent = nullptr);

    QLineEdit* input() const { return _input; }
    // The row is expanded: the resting box shows its frame.
    void setRowFocused(bool focused);
    bool isTextShown() const { return _isTextShown; }
    bool isHintShown() const { return _isHintShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QLineEdit* _input;
    QLabel* _label;
    QLabel* _hint;
    bool _isRowFocused = false;
    bool _isTextShown = false;
    bool _isHintShown = true;
};

// The nickname as the projector list dialog shows it: read only, the hint when empty.
class ReadOnlyNicknameTextField : public QWidget {
    Q_OBJECT
public:
    ReadOnlyNicknameTextField(const QString& nickname, const QString& hint, QWidget* parent = nullptr);
    void setNickname(const QString& nickname);
    QString shownText() const;

private:
    QLabel* _label;
    QString _hintText;
};

#pragma once

#include <QScrollArea>

class QLabel;

// A read-only path in a filled box on one line, in every language: a path wider than the box
// shows its end and can be scrolled back to its start; it is never cut.
class ShowFolderPathText : public QScrollArea {
    Q_OBJECT
public:
    ShowFolderPathText(const QString& text, int boxWidth, int boxHeight, int pixelSize, qreal sideMargin,
                       QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Whether the text is wider than the space inside the margins.
    bool isOverflowing() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    QString _path;
    QLabel* _label;
    qreal _sideMargin;
};

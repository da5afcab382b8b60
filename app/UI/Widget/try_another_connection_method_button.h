#pragma once

#include <QAbstractButton>

#include <functional>

// The small link on the main page that opens the other connection methods: the help icon and
// the underlined text, lit faintly under the pointer.
class TryAnotherConnectionMethodButton : public QAbstractButton {
    Q_OBJECT
public:
    TryAnotherConnectionMethodButton(std::function<void()> onPressed, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The text at the smallest size it shrinks to.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap _icon;
    bool _isHovered = false;
};

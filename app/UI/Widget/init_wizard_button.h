#pragma once

#include <QPushButton>

#include <functional>

// The first-run pages' button: fully rounded, translucent white, light grey while the
// pointer is over it and while it is disabled (no action). The second click of a double click
// presses nothing: a page's answer replaces the page at once, and the next page's button may
// stand under the pointer.
class InitWizardButton : public QPushButton {
    Q_OBJECT
public:
    InitWizardButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

#pragma once

#include <QPushButton>

#include <functional>

// The first-run pages' button: fully rounded, translucent white, light grey while the
// pointer is over it and while it is disabled (no action).
class InitWizardButton : public QPushButton {
    Q_OBJECT
public:
    InitWizardButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
};

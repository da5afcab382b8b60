#pragma once

#include "UI/View/InitWizardView/init_wizard_pages.h"
#include "UI/View/InitWizardView/wizard_page_frame.h"

class QCheckBox;

// Welcome and the keep-running choice, checked at first (page 1 of 2).
class ResidentView : public WizardPageFrame {
    Q_OBJECT
public:
    ResidentView(InitWizardDependencies dependencies, QWidget* parent);

protected:
    void afterFirstFrame() override;

private:
    InitWizardDependencies _deps;
    QCheckBox* _keepRunning = nullptr;
    QWidget* _next = nullptr;
};

#pragma once

#include "UI/View/InitWizardView/init_wizard_pages.h"
#include "UI/View/InitWizardView/wizard_page_frame.h"

// The usage-survey question; analytics collection follows the answer at once.
class UsageSurveyView : public WizardPageFrame {
    Q_OBJECT
public:
    UsageSurveyView(InitWizardDependencies dependencies, QWidget* parent);

protected:
    void afterFirstFrame() override;

private:
    void answer(bool allowed);

    InitWizardDependencies _deps;
    QWidget* _decline = nullptr;
};

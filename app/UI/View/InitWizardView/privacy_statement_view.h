#pragma once

#include "UI/View/InitWizardView/init_wizard_pages.h"
#include "UI/View/InitWizardView/wizard_page_frame.h"

// The privacy statement: Disagree ends the application, Agree stores the acceptance. The
// window shows only when the statement is still open, so a settled start never flashes it.
class PrivavcyStatementView : public WizardPageFrame {
    Q_OBJECT
public:
    PrivavcyStatementView(InitWizardDependencies dependencies, QWidget* parent);

protected:
    void afterFirstFrame() override;

private:
    InitWizardDependencies _deps;
    QWidget* _disagree = nullptr;
};

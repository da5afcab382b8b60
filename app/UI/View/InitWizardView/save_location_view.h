#pragma once

#include "UI/State/subscription.h"
#include "UI/View/InitWizardView/init_wizard_pages.h"
#include "UI/View/InitWizardView/wizard_page_frame.h"
#include "UI/ViewModel/save_location_view_model.h"

class ShowFolderPathText;

// The save folder proposed and picked (page 2 of 2); Finish ends the first run.
class SaveLocationView : public WizardPageFrame {
    Q_OBJECT
public:
    SaveLocationView(InitWizardDependencies dependencies, QWidget* parent);
    ~SaveLocationView() override;

protected:
    void afterFirstFrame() override;

private:
    InitWizardDependencies _deps;
    std::shared_ptr<SaveLocationViewModel> _viewModel;
    ShowFolderPathText* _path = nullptr;
    QWidget* _finish = nullptr;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};

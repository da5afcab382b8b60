/*
 * Picks the first-run page from the wizard flags in a fixed order: privacy statement, usage
 * survey, then the save-location step, which shows the keep-running page first while its flag is
 * set. Each page is built with the shared dependencies and the given Qt parent.
 */
#include "UI/View/InitWizardView/init_wizard_pages.h"

#include "UI/View/InitWizardView/privacy_statement_view.h"
#include "UI/View/InitWizardView/resident_view.h"
#include "UI/View/InitWizardView/save_location_view.h"
#include "UI/View/InitWizardView/usage_survey_view.h"

InitWizardPage buildInitWizardPage(const WizardsState& state, const InitWizardDependencies& dependencies,
                                   QWidget* parent)
{
    if (state.showPrivacyStatementView)
        return {new PrivavcyStatementView(dependencies, parent), {}};
    if (state.showUsageSurveyView)
        return {new UsageSurveyView(dependencies, parent), {}};
    if (state.showSaveLocationView) {
        if (state.showResidentAppView)
            return {new ResidentView(dependencies, parent), QStringLiteral("Resident")};
        return {new SaveLocationView(dependencies, parent), QStringLiteral("SaveLocation")};
    }
    // Reached once the three flags isDone checks are all false, whatever showResidentAppView
    // holds.
    return {};
}

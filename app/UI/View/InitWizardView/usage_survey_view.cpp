/*
 * Builds the usage-survey page: the text, a link to the privacy statement, and Decline and Allow
 * buttons that both go through answer. When the first frame is due, the page sets up the wizard
 * window, moves focus to Decline if that button exists, and applies the tint.
 */
#include "UI/View/InitWizardView/usage_survey_view.h"

#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/Widget/init_wizard_button.h"
#include "UI/Widget/legal_document_link.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

UsageSurveyView::UsageSurveyView(InitWizardDependencies dependencies, QWidget* parent)
    : WizardPageFrame(dependencies.makeWindowButtons(),
                      AppLocalizations::of(parent) ? AppLocalizations::of(parent)->lzdStaticResearchUsageSituation()
                                                   : QString(),
                      parent),
      _deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("UsageSurveyView"));
    const auto texts = AppLocalizations::of(parent);
    if (!texts)
        return;
    addParagraph(texts->lzdMsgResearchUsageSituation1());
    content()->addWidget(
        new LegalDocumentLink(LegalDocument::privacyStatement, texts->lzdStaticPrivacyStatement(), 15));
    addParagraph(texts->lzdMsgResearchUsageSituation2() + u'\n' + texts->lzdMsgResearchUsageSituation3());
    content()->addStretch(1);

    auto* decline = new InitWizardButton(texts->lzdBtnDoNotCooperate(), [this] { answer(false); });
    decline->setObjectName(QStringLiteral("declineButton"));
    auto* allow = new InitWizardButton(texts->lzdBtnCooperate(), [this] { answer(true); });
    allow->setObjectName(QStringLiteral("allowButton"));
    buttonBar()->addWidget(decline);
    buttonBar()->addWidget(allow);
    _decline = decline;
}

// Starts the wizards' agreeUsageSurvey task and switches analytics collection on or off to match,
// using the same answer for both.
void UsageSurveyView::answer(bool allowed)
{
    // The answer may replace this page before the start returns.
    const auto analytics = _deps.analytics;
    _tasks.start(_deps.wizards->agreeUsageSurvey(allowed), "answer the usage survey");
    // Uses the local copy, since this page and its _deps may already be gone at this point.
    analytics->setAnalyticsCollectionEnabled(allowed);
}

void UsageSurveyView::afterFirstFrame()
{
    _deps.wizardWindow->setViewSetting();
    // Null when localizations were missing and no buttons were built.
    if (_decline)
        _decline->setFocus();
    _deps.wizardWindow->setWindowEffect();
}

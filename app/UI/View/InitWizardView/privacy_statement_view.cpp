/*
 * Builds the privacy-statement page on the wizard frame: the text, a link to the statement, and
 * Disagree and Agree buttons that start the wizards' matching tasks. When the first frame is due,
 * the page asks the app-initialize use case whether the statement is still open, and it sets up
 * and shows the wizard window only when it is. Focus goes to Disagree, and the tint is applied.
 */
#include "UI/View/InitWizardView/privacy_statement_view.h"

#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/Widget/init_wizard_button.h"
#include "UI/Widget/legal_document_link.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Runs as a background task of the page. The page arrives as a QPointer, so the window is not set
// up if the page was deleted while the check was awaited.
QCoro::Task<> showWhenOpen(std::shared_ptr<AppInitializeUseCaseIF> check, std::shared_ptr<InitWizardView> window,
                           QPointer<QWidget> page)
{
    const bool open = co_await check->checkPrivacyStatement();
    if (open && page)
        window->setViewSetting();
}

} // namespace

PrivavcyStatementView::PrivavcyStatementView(InitWizardDependencies dependencies, QWidget* parent)
    : WizardPageFrame(
          dependencies.makeWindowButtons(),
          AppLocalizations::of(parent) ? AppLocalizations::of(parent)->lzdStaticPrivacyStatement() : QString(), parent),
      _deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("PrivavcyStatementView"));
    const auto texts = AppLocalizations::of(parent);
    // Without localizations the page keeps its empty heading and gets no text or buttons, so
    // _disagree stays null.
    if (!texts)
        return;
    addParagraph(texts->lzdMsgPrivacyStatement1() + texts->lzdMsgPrivacyStatement2());
    content()->addWidget(
        new LegalDocumentLink(LegalDocument::privacyStatement, texts->lzdStaticPrivacyStatement(), 15));
    addParagraph(texts->lzdMsgPrivacyStatement3() + u'\n' + texts->lzdMsgPrivacyStatement4());
    content()->addStretch(1);

    auto wizards = _deps.wizards;
    auto* disagree = new InitWizardButton(texts->lzdUdDisagree(), [this, wizards] {
        _tasks.start(wizards->disagreePrivacyStatement(), "disagree with the privacy statement");
    });
    disagree->setObjectName(QStringLiteral("disagreeButton"));
    auto* agree = new InitWizardButton(texts->lzdUdAgree(), [this, wizards] {
        _tasks.start(wizards->agreePrivacyStatement(), "agree to the privacy statement");
    });
    agree->setObjectName(QStringLiteral("agreeButton"));
    buttonBar()->addWidget(disagree);
    buttonBar()->addWidget(agree);
    _disagree = disagree;
}

void PrivavcyStatementView::afterFirstFrame()
{
    _tasks.start(showWhenOpen(_deps.makeAppInitialize(), _deps.wizardWindow, this), "privacy statement check");
    if (_disagree)
        _disagree->setFocus();
    _deps.wizardWindow->setWindowEffect();
}

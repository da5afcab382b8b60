/*
 * Builds the first of the two setup pages: an introduction, a picture, the keep-running checkbox,
 * notes and the page dots. Next hands the checkbox's state to the wizards' selectResident as a
 * background task. When the first frame is due, focus moves to Next, and the wizard window is set
 * up and tinted.
 */
#include "UI/View/InitWizardView/resident_view.h"

#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/View/InitWizardView/page_dots.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/init_wizard_button.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ResidentView::ResidentView(InitWizardDependencies dependencies, QWidget* parent)
    : WizardPageFrame(dependencies.makeWindowButtons(),
                      AppLocalizations::of(parent) ? AppLocalizations::of(parent)->messageWelcomeguide_1() : QString(),
                      parent),
      _deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("ResidentView"));
    const auto texts = AppLocalizations::of(parent);
    if (!texts)
        return;
    addParagraph(texts->lzdMsgSetupWizardIntroduction());
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/initialize_setting.png"))));
    picture->setAlignment(Qt::AlignCenter);
    content()->addWidget(picture);
    _keepRunning = new QCheckBox(texts->lzdMsgResident_1());
    _keepRunning->setObjectName(QStringLiteral("keepRunningBox"));
    // Ticked by default, so pressing Next without touching it passes true to selectResident.
    _keepRunning->setChecked(true);
    _keepRunning->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppTheme::kLabel.name()));
    content()->addWidget(_keepRunning);
    addParagraph(texts->lzdMsgResident_2());
    content()->addStretch(1);
    // Index 0 of 2 marks this as the first page; the save-location page passes 1.
    content()->addWidget(new PageDots(0, 2), 0, Qt::AlignHCenter);

    auto* next = new InitWizardButton(texts->lzdBtnNext(), [this] {
        // The checkbox is read when Next is pressed, not when the page is built.
        _tasks.start(_deps.wizards->selectResident(_keepRunning->isChecked()), "keep-running choice");
    });
    next->setObjectName(QStringLiteral("nextButton"));
    buttonBar()->addWidget(next);
    _next = next;
}

void ResidentView::afterFirstFrame()
{
    // The keyboard starts on the page's way on, as on the pages before.
    _next->setFocus();
    _deps.wizardWindow->setViewSetting();
    _deps.wizardWindow->setWindowEffect();
}

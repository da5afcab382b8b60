/*
 * Builds the second setup page, which shows a save folder and lets the user pick another before
 * finishing. The page owns a SaveLocationViewModel built over the wizards, options, analytics, a
 * save-folder manager and a callback that hides the wizard window. The view only forwards presses
 * to the model and shows each folder the model publishes through shownFolder. Loading starts when
 * the first frame is due, after the window setup is requested, and on destruction the model is
 * handed to the lasting tasks for disposal.
 */
#include "UI/View/InitWizardView/save_location_view.h"

#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/View/InitWizardView/page_dots.h"
#include "UI/View/refused_folder_pick.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/init_wizard_button.h"
#include "UI/Widget/show_folder_path_text.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SaveLocationView::SaveLocationView(InitWizardDependencies dependencies, QWidget* parent)
    : WizardPageFrame(dependencies.makeWindowButtons(),
                      AppLocalizations::of(parent) ? AppLocalizations::of(parent)->lzdMsgSetupWizardSaveLocation1()
                                                   : QString(),
                      parent),
      _deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("SaveLocationView"));
    // Captured by value in the hide callback, so the callback holds its own reference to the
    // wizard view and does not reach through this page.
    auto window = _deps.wizardWindow;
    _viewModel = std::make_shared<SaveLocationViewModel>(SaveLocationViewModel::Dependencies{
        _deps.wizards, _deps.options, _deps.analytics, _deps.makeSaveFolderManager(), [window] { window->hide(); }});
    const auto texts = AppLocalizations::of(parent);
    // The view model already exists at this point, so even without localizations the destructor
    // has a model to hand on.
    if (!texts)
        return;
    addParagraph(texts->lzdMsgSetupWizardSaveLocation2());
    _path = new ShowFolderPathText(QString(), 384, 30, 16, 12);
    content()->addWidget(_path, 0, Qt::AlignHCenter);
    auto* select = new QPushButton(texts->lzdMsgSetupWizardSaveLocation3());
    select->setObjectName(QStringLiteral("selectFolderButton"));
    select->setCursor(Qt::PointingHandCursor);
    select->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                         " border-radius: 16px; padding: 6px 22px; font-size: 14px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(AppTheme::kLabel.name(), AppTheme::kDivider.name()));
    connect(select, &QPushButton::clicked, this, [this] {
        // The picker gets the page through a QPointer, which reads as null once the page is gone,
        // because the pick may still be running after the page ends.
        _viewModel->startSelectFolder([page = QPointer<QWidget>(this)] { return showRefusedFolderPick(page); });
    });
    content()->addWidget(select, 0, Qt::AlignHCenter);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/images/initialize_save_location.png"))));
    picture->setAlignment(Qt::AlignCenter);
    content()->addWidget(picture);
    content()->addStretch(1);
    content()->addWidget(new PageDots(1, 2), 0, Qt::AlignHCenter);

    auto* finish = new InitWizardButton(texts->webWcmDone(), [this] { _viewModel->startFinish(); });
    finish->setObjectName(QStringLiteral("finishButton"));
    buttonBar()->addWidget(finish);
    _finish = finish;

    // Registered only after _path exists, because the listener writes to it.
    _listener = _viewModel->shownFolder().addListener([this](const QString& folder) { _path->setText(folder); });
}

void SaveLocationView::afterFirstFrame()
{
    // The keyboard starts on the page's way on, as on the pages before.
    _finish->setFocus();
    _deps.wizardWindow->setViewSetting();
    _deps.wizardWindow->setWindowEffect();
    // Loading begins only after the window's setup and tint have been requested.
    _viewModel->startLoad();
}

SaveLocationView::~SaveLocationView()
{
    // A proposal, a pick or the finish may still run; it ends in the view model before the view
    // model goes.
    _deps.lastingTasks->startDisposal(std::move(_viewModel), &SaveLocationViewModel::dispose,
                                      "end the save-location page");
}

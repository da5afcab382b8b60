/*
 * Builds the save-folder settings page: a header whose back action tells the view model before
 * calling the given back, the current folder path, and a button that starts a folder pick. The
 * path label follows the view model's shown folder. The load starts on the next event loop turn.
 * On destruction the view model is handed to the lasting tasks for disposal.
 */
#include "UI/View/setting_folder_view.h"

#include "UI/View/refused_folder_pick.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/show_folder_path_text.h"
#include "UI/Widget/sub_page_header.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

SettingFolderView::SettingFolderView(std::shared_ptr<SettingFolderViewModel> viewModel, std::function<void()> back,
                                     std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel)), _lastingTasks(std::move(lastingTasks))
{
    setObjectName(QStringLiteral("SettingFolderView"));
    const auto texts = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    column->addLayout(subPageHeader(
        [this, back] {
            _viewModel->back();
            if (back)
                back();
        },
        texts ? texts->lzdCapProfileSaveProfileSaveFor() : QString()));
    // Without texts only the header is built: _path stays null, and no listener or load is set up.
    if (!texts)
        return;

    auto* caption = new QLabel(texts->lzdCapSaveAnnotationLocation());
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
    column->addWidget(caption);
    _path = new ShowFolderPathText(QString(), 470, 32, 14, 6.35);
    column->addWidget(_path, 0, Qt::AlignHCenter);
    auto* choose = new QPushButton(texts->lzdMsgSetupWizardSaveLocation3());
    choose->setObjectName(QStringLiteral("selectFolderButton"));
    choose->setCursor(Qt::PointingHandCursor);
    choose->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                         " border-radius: 4px; padding: 6px 18px; font-size: 14px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(AppTheme::kLabel.name(), AppTheme::kDivider.name()));
    connect(choose, &QPushButton::clicked, this, [this] {
        // The pick is given a way to show the refusal dialog. The page is held through a QPointer,
        // so a page closed during the pick shows nothing.
        _viewModel->startSelectFolder([page = QPointer<QWidget>(this)] { return showRefusedFolderPick(page); });
    });
    column->addWidget(choose, 0, Qt::AlignRight);
    column->addStretch(1);

    // The listener is set before the load starts, so the first folder the view model reports
    // reaches the label.
    _listener = _viewModel->shownFolder().addListener([this](const QString& folder) { _path->setText(folder); });
    // A zero timer defers the load until after construction has returned.
    QTimer::singleShot(0, this, [this] { _viewModel->startLoad(); });
}

SettingFolderView::~SettingFolderView()
{
    // A read or a pick still running ends in the view model before the view model goes.
    _lastingTasks->startDisposal(std::move(_viewModel), &SettingFolderViewModel::dispose, "end the save-folder page");
}

/*
 * Builds the version screen and ties it to a VersionInfoViewManager for the update check. The
 * header's back action and the destructor both call the manager's dispose. The update offer starts
 * from the manager's current isNewerVersion state and follows it through a listener. The check
 * itself starts on a zero-delay timer after construction, with the locale of the nearest
 * LocalizationScope, or "en" when there is none. On destruction, ownership of the manager passes
 * to the lasting tasks, so its pending work can finish after the widget is gone.
 */
#include "UI/View/version_info_view.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/legal_document_link.h"
#include "UI/Widget/sub_page_header.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kVersionLine = QStringLiteral("Version 1.02");
const QString kNoticeLine = QStringLiteral("Copyright (C) Marun Zelvo Corporation. All rights reserved.");

// Returns a wrapping label with the given style sheet. It has no parent until a layout adopts it.
QLabel* text(const QString& value, const QString& style)
{
    auto* label = new QLabel(value);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

} // namespace

VersionInfoView::VersionInfoView(std::shared_ptr<VersionInfoViewManager> manager, std::function<void()> back,
                                 std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent)
    : QWidget(parent), _manager(std::move(manager)), _lastingTasks(std::move(lastingTasks))
{
    setObjectName(QStringLiteral("VersionInfoView"));
    // The texts come from the parent; when it carries none, the method stops below with only the
    // header built.
    const auto texts = AppLocalizations::of(parent);
    const QString plain = QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);

    column->addLayout(subPageHeader(
        [this, back] {
            // Leaving by the back button stops the check before the caller's back action runs; the
            // destructor asks the manager to dispose again later.
            _manager->dispose();
            if (back)
                back();
        },
        texts ? texts->lzdCapVersionInfo() : QString()));
    // Returning here also skips the listener and the timer, so without localizations no check is
    // ever started and _update stays null.
    if (!texts)
        return;

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("versionPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#versionPanel { background: rgba(255, 255, 255, 150); border-radius: 8px; }"));
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(24, 20, 24, 16);
    lines->setSpacing(10);
    auto* product = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/icons/32x32.png"))));
    product->addWidget(icon);
    product->addWidget(
        text(texts->lzdApplicationName(),
             QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(AppTheme::kLabel.name())),
        1);
    lines->addLayout(product);
    auto* version = text(kVersionLine, plain);
    version->setObjectName(QStringLiteral("versionLine"));
    lines->addWidget(version);
    lines->addWidget(new LegalDocumentLink(LegalDocument::eula, texts->etsVerdlgSoftwareLicense(), 14));
    lines->addWidget(new LegalDocumentLink(LegalDocument::ossLicense, texts->etsVerdlgOss(), 14));
    lines->addWidget(new LegalDocumentLink(LegalDocument::privacyStatement, texts->etsVerdlgPrivacyPolicy(), 14));

    _update = new QWidget;
    _update->setObjectName(QStringLiteral("updateOffer"));
    auto* offer = new QVBoxLayout(_update);
    offer->setContentsMargins(0, 6, 0, 0);
    offer->addWidget(text(texts->lzdMsgANewerVersionAvailable(), plain));
    // The translated text is HTML-escaped so it shows as written. The href is never read: any
    // activation of the link opens the update application.
    auto* link = new QLabel(QStringLiteral("<a href=\"#\" style=\"color: %1; text-decoration: underline;\">%2</a>")
                                .arg(AppTheme::kLink.name(), texts->lzdMsgUpdate().toHtmlEscaped()));
    link->setObjectName(QStringLiteral("updateLink"));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QLabel::linkActivated, this, [this] { _manager->openUpdateApp(); });
    offer->addWidget(link);
    // A result the manager already holds shows at once; the listener below follows later changes.
    _update->setVisible(_manager->isNewerVersion().state());
    lines->addWidget(_update);
    lines->addStretch(1);
    auto* notice = text(kNoticeLine, QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::kHintText.name()));
    notice->setAlignment(Qt::AlignCenter);
    lines->addWidget(notice);
    column->addWidget(panel, 1);

    _listener = _manager->isNewerVersion().addListener([this](bool newer) { _update->setVisible(newer); });
    // The check starts once control returns to the event loop, not inside the constructor. With
    // this as the context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        const LocalizationScope* scope = LocalizationScope::nearest(this);
        _manager->start(scope ? scope->locale() : AppLocale(QStringLiteral("en")));
    });
}

VersionInfoView::~VersionInfoView()
{
    // Gone without its back button: the check stops all the same.
    _manager->dispose();
    // The lasting tasks take the manager and run waitForPending on it, keeping it alive until its
    // own work has ended even though the screen is already gone.
    _lastingTasks->startDisposal(std::move(_manager), &VersionInfoViewManager::waitForPending,
                                 "end the version screen");
}

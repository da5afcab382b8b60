/*
 * Builds the underlined rich-text link and runs its open sequence. A tap calls open(), which makes
 * a manager on first use when none was given, reads the locale from the nearest localization scope
 * and starts openDocument as a background task. The coroutine shares ownership of the manager so
 * it outlives each await, but reaches the link only through a QPointer, checking it after every
 * suspension before it shows the error dialog or emits opened.
 */
#include "UI/Widget/legal_document_link.h"

#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "UI/Widget/app_theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QPointer>

namespace {

// Falls back to English when no localization scope encloses the widget, so a link outside any
// scope still opens a document.
AppLocale currentLocale(const QWidget* context)
{
    const LocalizationScope* scope = LocalizationScope::nearest(context);
    return scope ? scope->locale() : AppLocale(QStringLiteral("en"));
}

// Holds the manager for the whole sequence, and touches the link only while it exists.
QCoro::Task<> openDocument(QPointer<LegalDocumentLink> link, std::shared_ptr<LegalDocumentLinkManager> manager,
                           LegalDocument document, AppLocale locale)
{
    const bool found = co_await manager->open(document, locale);
    // The link may have been destroyed while the manager searched; then neither the error dialog
    // nor the signal follows.
    if (!link)
        co_return;
    if (!found) {
        // Without localizations the error dialog still appears, with an empty message.
        const auto texts = AppLocalizations::of(link);
        co_await showNotificationDialogOneButton(link, DialogType::error,
                                                 texts ? texts->lzdErrStrAppError() : QString());
    }
    // Checked again because the link can be destroyed while the error dialog is open.
    if (link)
        emit link->opened(found);
}

} // namespace

LegalDocumentLink::LegalDocumentLink(LegalDocument document, const QString& text, int pixelSize, QWidget* parent)
    : LegalDocumentLink(document, text, pixelSize, nullptr, parent)
{
}

LegalDocumentLink::LegalDocumentLink(LegalDocument document, const QString& text, int pixelSize,
                                     std::shared_ptr<LegalDocumentLinkManager> manager, QWidget* parent)
    : QLabel(parent), _document(document), _manager(std::move(manager))
{
    setObjectName(QStringLiteral("LegalDocumentLink"));
    setTextFormat(Qt::RichText);
    // The text is HTML-escaped so characters such as < or & in a translation are shown as written
    // rather than breaking the anchor markup.
    setText(QStringLiteral("<a href=\"#\" style=\"color: %1; font-family: '%2'; font-size: %3px; text-decoration: "
                           "underline;\">%4</a>")
                .arg(AppTheme::kLink.name(), AppTheme::kFontFamily)
                .arg(pixelSize)
                .arg(text.toHtmlEscaped()));
    // Long link texts (the licence sentence in some languages) wrap instead of being cut.
    setWordWrap(true);
    setCursor(Qt::PointingHandCursor);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The href is only a placeholder: the activated URL is ignored and every activation runs
    // open().
    connect(this, &QLabel::linkActivated, this, [this] { open(); });
}

void LegalDocumentLink::open()
{
    // Made once and then kept, so later taps reuse the same manager.
    if (!_manager)
        _manager = createLegalDocumentLinkManager();
    // The sequence touches nothing of the link once the link is gone.
    _tasks.start(openDocument(this, _manager, _document, currentLocale(this)), "open a legal document");
}

/*
 * Builds the callback that asks whether to trust a projector's changed certificate key. It holds
 * the dialogs weakly and the history strongly. Each call names the projector from the history and
 * awaits a two-button dialog, passing its answer through as the trust decision. When the dialogs
 * are gone or not mounted, it answers false without asking.
 */
#include "UI/ViewModel/certificate_key_change_question.h"

#include "l10n/app_localizations.h"

#include <QUrl>

namespace {

// The address may carry the web interface's port, which the history's address has not.
QString projectorName(const ManagedConnectionInfoListState& history, const QString& address)
{
    // Parsing as a URL strips a port, so an address written as host:port also matches history rows
    // that hold the bare host.
    const QString host = QUrl(QStringLiteral("https://") + address).host();
    const ManagedConnectionInfo* known = nullptr;
    // A connected row wins immediately. Otherwise the first matching row in history order names
    // the projector.
    for (const ManagedConnectionInfo& row : history.rows()) {
        const QString& rowAddress = row.connectionHistoryInfo.ipAddress;
        if (rowAddress != address && rowAddress != host)
            continue;
        if (row.connectionState == ConnectionListState::connected)
            return row.connectionHistoryInfo.pjName;
        if (!known)
            known = &row;
    }
    // With no matching row, the address is used as given, port included.
    return known ? known->connectionHistoryInfo.pjName : address;
}

} // namespace

std::function<QCoro::Task<bool>(QString address)> certificateKeyChangeQuestion(
    std::weak_ptr<ConnectionDialogs> dialogs, std::shared_ptr<ManagedConnectionInfoListState> history)
{
    return [dialogs, history](QString address) -> QCoro::Task<bool> {
        const std::shared_ptr<ConnectionDialogs> screens = dialogs.lock();
        // Without live, mounted screens no question can be shown, and the key is not trusted.
        if (!screens || !screens->isMounted())
            co_return false;
        const auto texts = screens->localizations();
        const QString message = texts->lzdMsgProjectorCertificateChanged(projectorName(*history, address));
        // Cancel and OK are passed in that order; the dialog's boolean result becomes the trust
        // decision unchanged.
        const bool trusted =
            co_await screens->showNotificationDialogTwoButton(message, texts->lzdBtnCancel(), texts->lzdBtnOk());
        co_return trusted;
    };
}

/*
 * Builds the page that offers a connection by IP address: a back button, an instruction and the
 * IP-address tab, which receives the tab view model. The page keeps the connection-state and
 * connection-method notifiers read from that model and listens for a connected state reached by IP
 * address, so it can leave on its own. Leaving, by button or automatically, calls back and reports
 * the main screen to analytics.
 */
#include "UI/View/another_connection_view.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/custom_icon_button.h"
#include "UI/Widget/sub_page_header.h"
#include "UI/Widget/ip_address_tab.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

AnotherConnectionView::AnotherConnectionView(std::unique_ptr<IpAddressTabViewModel> tabViewModel,
                                             std::shared_ptr<GoogleAnalyticsManager> analytics,
                                             std::function<void()> back, QWidget* textContext, QWidget* parent)
    : QWidget(parent),
      _analytics(std::move(analytics)),
      _back(std::move(back)),
      _connectionState(tabViewModel->states().connectionState),
      _connectionMethod(tabViewModel->states().connectionMethod)
{
    setObjectName(QStringLiteral("anotherConnectionView"));
    const auto lzd = AppLocalizations::of(textContext);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(backButton([this] { leave(); }), 0, Qt::AlignTop);
    auto* text = new QLabel(lzd->lzdMsgTryFollowingMethods());
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    top->addWidget(text, 1);
    column->addLayout(top);
    // tabViewModel is moved away here; the notifiers were already copied from it in the
    // initializer list.
    _tab = new IPAddressTab(std::move(tabViewModel), textContext);
    column->addWidget(_tab, 1);

    _listener = _connectionState->addListener([this](const auto&, const ConnectionState::Ptr& next) {
        if (next->kind() == ConnectionState::Case::connected &&
            _connectionMethod->state() == ConnectionMethodState::ipAddress)
            // Left after this notification: leaving ends this page.
            QTimer::singleShot(0, this, [this] { leave(); });
    });
}

void AnotherConnectionView::leave()
{
    // back may end this page, so the analytics call afterwards relies only on the shared pointer
    // member.
    _back();
    _analytics->sendScreenView(QStringLiteral("Main"));
}

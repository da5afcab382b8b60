#include "UI/View/app_view.h"

#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/wizards_view_model.h"

#include <QVBoxLayout>

AppView::AppView(std::shared_ptr<GoogleAnalyticsManager> analytics, std::shared_ptr<WizardsViewModel> wizards,
                 std::function<InitWizardPage(const WizardsState&, QWidget* parent)> makeWizardPage,
                 std::function<void()> residentPageShown, std::function<QWidget*(QWidget* parent)> makeAppBody,
                 QWidget* parent)
    : QWidget(parent),
      _analytics(std::move(analytics)),
      _wizards(std::move(wizards)),
      _makeWizardPage(std::move(makeWizardPage)),
      _residentPageShown(std::move(residentPageShown)),
      _makeAppBody(std::move(makeAppBody))
{
    setObjectName(QStringLiteral("AppView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _listener = _wizards->addListener([this](const WizardsState& state) { rebuild(state); });
    // Until the stored answers are read the state asks for the privacy page, which stays
    // invisible unless the statement is really open.
    rebuild(_wizards->state());
    _tasks.start(_wizards->initialize(), "read the first-run state");
}

void AppView::rebuild(const WizardsState& state)
{
    if (_showsBody)
        return;
    InitWizardPage page = _makeWizardPage(state, this);
    if (!page.widget) {
        _showsBody = true;
        _analytics->sendScreenView(QStringLiteral("Main"));
        page.widget = _makeAppBody(this);
    } else if (!page.screenName.isEmpty()) {
        if (page.screenName == u"Resident" && _residentPageShown)
            _residentPageShown();
        _analytics->sendScreenView(page.screenName);
    }
    // The page that asked for the change may still be running its answer.
    if (_current) {
        _current->hide();
        _current->deleteLater();
    }
    _current = page.widget;
    layout()->addWidget(_current);
    _current->show();
}

#pragma once

#include "UI/State/subscription.h"
#include "UI/View/InitWizardView/init_wizard_pages.h"
#include "Utility/background_tasks.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class GoogleAnalyticsManager;
class WizardsViewModel;

// Chooses what the window shows: the first-run page that the first-run state asks for,
// and the main window body once the first run is done.
class AppView : public QWidget {
    Q_OBJECT
public:
    AppView(std::shared_ptr<GoogleAnalyticsManager> analytics, std::shared_ptr<WizardsViewModel> wizards,
            std::function<InitWizardPage(const WizardsState&, QWidget* parent)> makeWizardPage,
            std::function<void()> residentPageShown, std::function<QWidget*(QWidget* parent)> makeAppBody,
            QWidget* parent = nullptr);

    QWidget* currentPage() const { return _current; }

private:
    void rebuild(const WizardsState& state);

    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    std::shared_ptr<WizardsViewModel> _wizards;
    std::function<InitWizardPage(const WizardsState&, QWidget*)> _makeWizardPage;
    std::function<void()> _residentPageShown;
    std::function<QWidget*(QWidget*)> _makeAppBody;
    QPointer<QWidget> _current;
    bool _showsBody = false;
    BackgroundTasks _tasks{Logger("AppView")};
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};

#include "UI/View/app_view.h"

#include "UI/ViewModel/google_analytics_manager.h"

#include <QVBoxLayout>

AppView::AppView(std::shared_ptr<GoogleAnalyticsManager> analytics, std::function<QWidget*(QWidget* parent)> makeAppBody,
                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AppView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    analytics->sendScreenView(QStringLiteral("Main"));
    column->addWidget(makeAppBody(this));
}

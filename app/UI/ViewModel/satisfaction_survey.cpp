// The satisfaction survey's due rule, over the user's consent, and its result event.
#include "UI/ViewModel/google_analytics_manager.h"

QCoro::Task<bool> GoogleAnalyticsManager::isShowSatisfactionSurveyDialog()
{
    if (!_isAgreedUsageSurvey)
        co_return false;
    const bool due = co_await _deps.satisfactionSurveyDialogUsecase->isSurveyDue(
        [this] { return _googleAnalyticsUseCase->getConnectionCount(); });
    co_return due;
}

void GoogleAnalyticsManager::sendSatisfactionSurveyResult(int score)
{
    sendLogEvent(QStringLiteral("Satisfaction"), {QString::number(score)});
}

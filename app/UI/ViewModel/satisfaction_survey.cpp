// The satisfaction survey's due rule and its result event.
#include "UI/ViewModel/google_analytics_manager.h"

QCoro::Task<bool> GoogleAnalyticsManager::isShowSatisfactionSurveyDialog()
{
    if (!_isAgreedUsageSurvey)
        co_return false;
    auto& flags = *_deps.satisfactionSurveyDialogUsecase;
    const bool answered = co_await flags.getAnsweredSatisfactionSurveyFlag();
    if (answered)
        co_return false;
    const bool notShow = co_await flags.getNotShowSatisfactionSurveyDialogFlag();
    if (notShow)
        co_return false;
    const quint32 count = co_await _googleAnalyticsUseCase->getConnectionCount();
    // A count of 0 (none stored, or unreadable) is no tenth connection.
    co_return count > 0 && count % 10 == 0;
}

void GoogleAnalyticsManager::sendSatisfactionSurveyResult(int score)
{
    sendLogEvent(QStringLiteral("Satisfaction"), {QString::number(score)});
}

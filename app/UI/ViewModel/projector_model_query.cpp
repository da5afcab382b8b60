// The projector's model, as the projector control gateway answers it, reported as PJInfo.
#include "UI/ViewModel/google_analytics_manager.h"

QCoro::Task<> GoogleAnalyticsManager::sendProjectorInfo(PjInfoPtr projector)
{
    co_await _deps.projectorControlGateway->queryModel(projector->ipAddress, [this](std::optional<QString> model) {
        sendLogEvent(QStringLiteral("PJInfo"), {model.value_or(QStringLiteral("Unknown.")), QStringLiteral("Enabled"),
                                                QStringLiteral("Enabled")});
    });
}

#pragma once

#include "Model/GatewayInterface/google_analytics_gateway_interface.h"
#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/google_analytics_usecase_interface.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <memory>

// Splits a locale name such as "en_US" or "zh_Hant_TW" into language and country.
struct LanguageAndCountry {
    QString language;
    QString country;
};
LanguageAndCountry splitLocaleName(const QString& localeName);

// Adds the common parameters to every event and keeps the connection count.
class GoogleAnalyticsUseCase : public GoogleAnalyticsUseCaseInterface {
public:
    static constexpr int kCountLimit = 20000;

    struct SystemInfo {
        QString osVersion;
        QString localeName;
    };
    static SystemInfo currentSystemInfo();

    GoogleAnalyticsUseCase(std::unique_ptr<GoogleAnalyticsGatewayInterface> gateway,
                           std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger,
                           SystemInfo systemInfo = currentSystemInfo());

    QCoro::Task<> initialize() override;
    void sendLogEvent(QString name, QStringList params) override;
    void sendScreenView(QString) override {}
    QCoro::Task<> terminateLogEvent() override;
    void setAnalyticsCollectionEnabled(bool enabled) override;
    QCoro::Task<int> getConnectionCount() override;
    QCoro::Task<int> incrementConnectionCount() override;

private:
    QCoro::Task<> storeConnectionCount(int count);

    std::unique_ptr<GoogleAnalyticsGatewayInterface> _googleAnalyticsGateway;
    Logger _logger;
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    int _countCache = -1;
    SystemInfo _systemInfo;
    QString _os;
    QString _osVersion;
    QString _country;
    QString _language;
    const QString _appName = QStringLiteral("Zelvo Tavlo");
    const QString _appVersion = QStringLiteral("Version 1.02");
    BackgroundTasks _tasks{_logger};
};

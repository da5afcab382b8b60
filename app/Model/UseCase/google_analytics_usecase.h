#pragma once

#include "Model/GatewayInterface/google_analytics_gateway_interface.h"
#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/google_analytics_usecase_interface.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QLocale>

#include <memory>
#include <optional>

// Splits a locale name such as "en_US" or "zh_Hant_TW" into language and country.
struct LanguageAndCountry {
    QString language;
    QString country;
};
LanguageAndCountry splitLocaleName(const QString& localeName);
// The locale's name with its script when that is not its language's usual one: "zh_Hant_TW",
// but "zh_CN" and "en_US". QLocale::name() never carries a script.
QString localeNameWithScript(const QLocale& locale);

// Adds the common parameters to every event and keeps the connection count.
class GoogleAnalyticsUseCase : public GoogleAnalyticsUseCaseInterface {
public:
    static constexpr quint32 kCountLimit = 20000;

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
    QCoro::Task<quint32> getConnectionCount() override;
    QCoro::Task<quint32> incrementConnectionCount() override;

private:
    QCoro::Task<> storeConnectionCount(quint32 count);

    std::unique_ptr<GoogleAnalyticsGatewayInterface> _googleAnalyticsGateway;
    Logger _logger;
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    // Empty until the first increment reads the stored count.
    std::optional<quint32> _countCache;
    SystemInfo _systemInfo;
    QString _os;
    QString _osVersion;
    QString _country;
    QString _language;
    const QString _appName = QStringLiteral("Zelvo Tavlo");
    const QString _appVersion = QStringLiteral("Version 1.02");
    BackgroundTasks _tasks{_logger};
};

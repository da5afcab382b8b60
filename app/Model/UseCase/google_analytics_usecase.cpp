#include "Model/UseCase/google_analytics_usecase.h"

#include <QLocale>
#include <QSysInfo>

LanguageAndCountry splitLocaleName(const QString& localeName)
{
    const QStringList parts = localeName.split(QLatin1Char('_'));
    if (parts.size() == 2)
        return {parts[0], parts[1]};
    if (parts.size() == 3)
        return {parts[0] + QLatin1Char('_') + parts[1], parts[2]};
    return {};
}

GoogleAnalyticsUseCase::SystemInfo GoogleAnalyticsUseCase::currentSystemInfo()
{
    return {QSysInfo::prettyProductName(), QLocale::system().name()};
}

GoogleAnalyticsUseCase::GoogleAnalyticsUseCase(std::unique_ptr<GoogleAnalyticsGatewayInterface> gateway,
                                               std::unique_ptr<PersistenceServiceIF> persistenceService,
                                               Logger logger, SystemInfo systemInfo)
    : _googleAnalyticsGateway(std::move(gateway)),
      _logger(std::move(logger)),
      _persistenceService(std::move(persistenceService)),
      _systemInfo(std::move(systemInfo))
{
}

QCoro::Task<> GoogleAnalyticsUseCase::initialize()
{
    co_await _googleAnalyticsGateway->initialize();
    _os = QStringLiteral("windows");
    _osVersion = _systemInfo.osVersion;
    const LanguageAndCountry split = splitLocaleName(_systemInfo.localeName);
    _language = split.language;
    _country = split.country;
}

void GoogleAnalyticsUseCase::sendLogEvent(QString name, QStringList params)
{
    if (params.isEmpty()) {
        _logger.error("Event without parameters is not sent: " + name.toStdString());
        return;
    }
    AnalyticsParams map = {
        {QStringLiteral("os"), _os},           {QStringLiteral("osVersion"), _osVersion},
        {QStringLiteral("country"), _country}, {QStringLiteral("language"), _language},
        {QStringLiteral("appName"), _appName}, {QStringLiteral("appVersion"), _appVersion},
    };
    for (int i = 0; i < params.size(); ++i)
        map.append({QStringLiteral("param%1").arg(i + 1), params[i]});
    _googleAnalyticsGateway->sendLogEvent(std::move(name), std::move(map));
}

QCoro::Task<> GoogleAnalyticsUseCase::terminateLogEvent()
{
    co_await _tasks.waitForAll();
    co_await _googleAnalyticsGateway->terminateLogEvent();
}

void GoogleAnalyticsUseCase::setAnalyticsCollectionEnabled(bool enabled)
{
    _googleAnalyticsGateway->setAnalyticsCollectionEnabled(enabled);
}

QCoro::Task<int> GoogleAnalyticsUseCase::getConnectionCount()
{
    if (_countCache != -1)
        co_return _countCache;
    try {
        co_return static_cast<int>(co_await _persistenceService->loadIntDataLocal(QStringLiteral("ConnectionCount")));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to read the connection count: ") + e.what());
    }
    co_return 0;
}

QCoro::Task<int> GoogleAnalyticsUseCase::incrementConnectionCount()
{
    if (_countCache == -1)
        _countCache = co_await getConnectionCount();
    if (_countCache > kCountLimit)
        co_return _countCache;
    _countCache += 1;
    // Not waited for: the count is returned whatever the write does.
    _tasks.start(storeConnectionCount(_countCache), "Writing the connection count");
    co_return _countCache;
}

QCoro::Task<> GoogleAnalyticsUseCase::storeConnectionCount(int count)
{
    try {
        co_await _persistenceService->saveIntDataLocal(QStringLiteral("ConnectionCount"), count);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write the connection count: ") + e.what());
    }
}

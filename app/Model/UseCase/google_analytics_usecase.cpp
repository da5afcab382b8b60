/*
 * Builds analytics events with shared parameters and keeps a connection count in local settings.
 * initialize must run before sendLogEvent; otherwise the os, version, language and country
 * parameters are empty. incrementConnectionCount reads the count once, keeps it in memory and
 * writes each new value in the background. terminateLogEvent waits for those writes before it ends
 * the gateway.
 */
#include "Model/UseCase/google_analytics_usecase.h"

#include <QLocale>
#include <QSysInfo>

LanguageAndCountry splitLocaleName(const QString& localeName)
{
    const QStringList parts = localeName.split(QLatin1Char('_'));
    // For example, "en_US" gives language "en" and country "US".
    if (parts.size() == 2)
        return {parts[0], parts[1]};
    // For example, "zh_Hant_TW" gives language "zh_Hant" and country "TW".
    if (parts.size() == 3)
        return {parts[0] + QLatin1Char('_') + parts[1], parts[2]};
    // Any other shape, such as "en" alone or four parts, gives an empty language and country.
    return {};
}

QString localeNameWithScript(const QLocale& locale)
{
    QString name = QLocale::languageToCode(locale.language());
    // The script is added only when it differs from the default script of a locale built from the
    // language alone.
    if (locale.script() != QLocale::AnyScript && locale.script() != QLocale(locale.language()).script())
        name += QLatin1Char('_') + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        name += QLatin1Char('_') + QLocale::territoryToCode(locale.territory());
    return name;
}

GoogleAnalyticsUseCase::SystemInfo GoogleAnalyticsUseCase::currentSystemInfo()
{
    return {QSysInfo::prettyProductName(), localeNameWithScript(QLocale::system())};
}

GoogleAnalyticsUseCase::GoogleAnalyticsUseCase(std::unique_ptr<GoogleAnalyticsGatewayInterface> gateway,
                                               std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger,
                                               SystemInfo systemInfo)
    : _googleAnalyticsGateway(std::move(gateway)),
      _logger(std::move(logger)),
      _persistenceService(std::move(persistenceService)),
      _systemInfo(std::move(systemInfo))
{
}

QCoro::Task<> GoogleAnalyticsUseCase::initialize()
{
    co_await _googleAnalyticsGateway->initialize();
    // The OS name is fixed, not taken from the system info.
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
    // The fixed keys come first, then one key per parameter. For example, {"a","b"} adds param1=a
    // and param2=b.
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
    // Pending count writes finish before the gateway is terminated.
    co_await _tasks.waitForAll();
    co_await _googleAnalyticsGateway->terminateLogEvent();
}

void GoogleAnalyticsUseCase::setAnalyticsCollectionEnabled(bool enabled)
{
    _googleAnalyticsGateway->setAnalyticsCollectionEnabled(enabled);
}

QCoro::Task<quint32> GoogleAnalyticsUseCase::getConnectionCount()
{
    if (_countCache)
        co_return *_countCache;
    try {
        const quint32 stored = co_await _persistenceService->loadIntDataLocal(QStringLiteral("ConnectionCount"));
        co_return stored;
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to read the connection count: ") + e.what());
    }
    // A failed read answers 0, and an increment then caches that 0 and counts on from it.
    co_return 0u;
}

QCoro::Task<quint32> GoogleAnalyticsUseCase::incrementConnectionCount()
{
    if (!_countCache) {
        const quint32 stored = co_await getConnectionCount();
        _countCache = stored;
    }
    // A cached 20000 still passes this check and becomes 20001. From then on the value stays 20001
    // and is not written again.
    if (*_countCache > kCountLimit)
        co_return *_countCache;
    *_countCache += 1;
    // Not waited for: the count is returned whatever the write does.
    _tasks.start(storeConnectionCount(*_countCache), "Writing the connection count");
    co_return *_countCache;
}

QCoro::Task<> GoogleAnalyticsUseCase::storeConnectionCount(quint32 count)
{
    try {
        co_await _persistenceService->saveIntDataLocal(QStringLiteral("ConnectionCount"), count);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write the connection count: ") + e.what());
    }
}

/*
 * Loads the five user options from the settings store on the first request and keeps them in a
 * cache; later reads return the cached copy without touching the store. A write first makes sure
 * the cache is filled. If nothing changed it does no writes; otherwise it writes all five keys in
 * a fixed order and then replaces the cache. refreshAppOption empties the cache so that the next
 * load reads the store again.
 */
#include "Model/UseCase/app_option_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/GatewayInterface/setting_values.h"

AppOptionUsecase::AppOptionUsecase(std::unique_ptr<PersistenceServiceIF> store, Logger logger)
    : _store(std::move(store)), _logger(std::move(logger))
{
}

QCoro::Task<AppOption> AppOptionUsecase::getAppOption()
{
    // A cached copy skips all five reads. The cache is filled only after every read below has
    // finished.
    if (_cached)
        co_return *_cached;
    AppOption option;
    option.isUsageSurvey = co_await readFlag(SettingValue::kResearchUsageSituation);
    option.projectionBand = co_await readBand();
    option.isConnectAndProjection = co_await readFlag(SettingValue::kConnectAndProjection);
    option.isResidentApp = co_await readFlag(SettingValue::kResidentApp);
    option.isShowHistory = co_await readFlag(SettingValue::kShowProjectorHistory);
    _cached = option;
    _logger.debug("getAppOption: " + option.toString().toStdString());
    co_return option;
}

QCoro::Task<AppOption> AppOptionUsecase::refreshAppOption()
{
    _cached.reset();
    const AppOption option = co_await getAppOption();
    co_return option;
}

QCoro::Task<> AppOptionUsecase::setAppOption(AppOption option)
{
    // Fills the cache so the comparison below has a value to compare with. Without this, *_cached
    // would dereference an empty optional.
    if (!_cached)
        co_await getAppOption();
    // Options equal to the cached ones cause no writes at all.
    if (option == *_cached)
        co_return;
    co_await write(SettingValue::kResearchUsageSituation, option.isUsageSurvey ? 1 : 0);
    // The band is stored as its enumeration number, which readBand maps back.
    co_await write(SettingValue::kProjectionBand, static_cast<qint64>(option.projectionBand));
    co_await write(SettingValue::kConnectAndProjection, option.isConnectAndProjection ? 1 : 0);
    co_await write(SettingValue::kResidentApp, option.isResidentApp ? 1 : 0);
    co_await write(SettingValue::kShowProjectorHistory, option.isShowHistory ? 1 : 0);
    // The running application follows the new choice even when a write failed.
    _cached = option;
    _logger.debug("setAppOption: " + option.toString().toStdString());
}

QCoro::Task<bool> AppOptionUsecase::readFlag(const char* name)
{
    try {
        const quint32 stored = co_await _store->loadIntDataLocal(QString::fromLatin1(name));
        // Only a stored 1 counts as on. A 0 or any other number is off.
        co_return stored == 1;
    } catch (const GeneralException& failure) {
        _logger.debug(std::string(name) + " unreadable, taken as off: " + failure.toString());
        co_return false;
    }
}

QCoro::Task<BandwidthControl> AppOptionUsecase::readBand()
{
    try {
        const quint32 stored = co_await _store->loadIntDataLocal(QString::fromLatin1(SettingValue::kProjectionBand));
        // Stored numbers from 0 up to kBandwidthControlCount minus one map directly to a band. A
        // number equal to the count or larger falls through to noControl.
        if (stored < static_cast<quint32>(kBandwidthControlCount))
            co_return static_cast<BandwidthControl>(stored);
        _logger.debug("ProjectionBand " + std::to_string(stored) + " is no band, taken as noControl");
    } catch (const GeneralException& failure) {
        _logger.debug("ProjectionBand unreadable, taken as noControl: " + failure.toString());
    }
    co_return BandwidthControl::noControl;
}

QCoro::Task<> AppOptionUsecase::write(const char* name, qint64 value)
{
    try {
        co_await _store->saveIntDataLocal(QString::fromLatin1(name), value);
    } catch (const GeneralException& failure) {
        _logger.error(std::string("Failed to save ") + name + ": " + failure.toString());
    }
}

/*
 * Gives analytics calls to one driver, which is built in the constructor through the maker using
 * the client id from getClientId. initialize, sendLogEvent, terminateLogEvent and
 * setAnalyticsCollectionEnabled only forward to that driver.
 */
#include "Model/Gateway/google_analytics/measurement_protocol_gateway.h"

#include "Model/DriverInterface/persistence_exceptions.h"

namespace {

const std::u16string kClientIdKey = u"SOFTWARE\\MARUN ZELVO CORPORATION\\Projector Apps";
const std::u16string kClientIdValue = u"ClientIdentifier";

} // namespace

QString getClientId(RegistryIOIF& registry, const Logger& logger, const std::function<QString()>& newUuid)
{
    try {
        // Reads the stored id from the current user's registry; any exception, such as a missing
        // value, falls through to making a new id.
        return QString::fromStdU16String(registry.readRegistryRegSz(kClientIdKey, kClientIdValue, kHkeyCurrentUser));
    } catch (const std::exception& e) {
        logger.info(std::string("Client id not readable, making a new one: ") + e.what());
    }
    const QString clientId = newUuid();
    try {
        // A failed store is only logged and the new id is still returned, so the next run makes
        // another id.
        registry.writeRegistryRegSz(kClientIdKey, kClientIdValue, clientId.toStdU16String(), kHkeyCurrentUser);
    } catch (const std::exception& e) {
        logger.error(std::string("Failed to store the client id: ") + e.what());
    }
    return clientId;
}

MeasurementProtocolGateway::MeasurementProtocolGateway(Logger logger, RegistryIOIF& registry,
                                                       const DriverMaker& makeDriver,
                                                       const std::function<QString()>& newUuid)
    : _logger(std::move(logger)), _measurementProtocolDriver(makeDriver(getClientId(registry, _logger, newUuid)))
{
}

QCoro::Task<> MeasurementProtocolGateway::initialize()
{
    // The driver's own initialize is awaited so that a failure there reaches the caller.
    co_await _measurementProtocolDriver->initialize();
}

void MeasurementProtocolGateway::sendLogEvent(QString name, AnalyticsParams params)
{
    _measurementProtocolDriver->sendLogEvent(std::move(name), std::move(params));
}

QCoro::Task<> MeasurementProtocolGateway::terminateLogEvent()
{
    co_await _measurementProtocolDriver->terminateLogEvent();
}

void MeasurementProtocolGateway::setAnalyticsCollectionEnabled(bool enabled)
{
    // Switching collection on or off is left entirely to the driver.
    _measurementProtocolDriver->setEnabled(enabled);
}

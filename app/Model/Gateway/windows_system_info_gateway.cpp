/*
 * Reads the machine's manufacturer and model from the firmware description in the local-machine
 * registry. Any read failure is logged and returned as "Unknown".
 */
#include "Model/Gateway/windows_system_info_gateway.h"

WindowsSystemInfoGateway::WindowsSystemInfoGateway(std::shared_ptr<RegistryIOIF> registry, Logger logger)
    : _registry(std::move(registry)), _logger(std::move(logger))
{
}

QString WindowsSystemInfoGateway::getBrandName()
{
    return read(u"SystemManufacturer");
}

QString WindowsSystemInfoGateway::getModelName()
{
    return read(u"SystemProductName");
}

// Both getters share this one key, so a failure gives "Unknown" for the value asked for; nothing
// is cached.
QString WindowsSystemInfoGateway::read(const std::u16string& valueName)
{
    try {
        return QString::fromStdU16String(
            _registry->readRegistryRegSz(u"HARDWARE\\DESCRIPTION\\System\\BIOS", valueName, kHkeyLocalMachine));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to read firmware information: ") + e.what());
        return QStringLiteral("Unknown");
    }
}

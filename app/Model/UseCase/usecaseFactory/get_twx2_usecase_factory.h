#pragma once

#include "Model/DriverInterface/certificate_pin_store_if.h"
#include "Model/Gateway/twx2_converter.h"
#include "Model/GatewayInterface/persistence_service_if.h"

#include <memory>

// Builds the services of the whiteboard receive road over the settings store, the projector
// key pins and the maker of presentation converters, and registers them in the service locator: FileServiceIF,
// SaveTwx2UsecaseIF, ConvertTwx2UsecasaeIF, Twx2ReceiverIF and GetTwx2UseCaseIF.
void setupSingletons(std::shared_ptr<PersistenceServiceIF> settings, std::shared_ptr<CertificatePinStoreIF> pins,
                     Twx2Converter::Factory makeConverter);

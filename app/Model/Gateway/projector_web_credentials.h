#pragma once

#include "Model/DriverInterface/web_api_client_if.h"
#include "Model/GatewayInterface/persistence_service_if.h"
#include "Utility/logger.h"

// The Digest user and password of the projector's web interface: settings, with the
// projectors' factory values when they are not set. The password is never logged.
QCoro::Task<DigestCredentials> loadProjectorWebCredentials(PersistenceServiceIF& settings, Logger logger);

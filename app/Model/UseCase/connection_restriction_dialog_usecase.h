#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/connection_restriction_dialog_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

// Reads and stores "NotShowConnectionRestrictionDialog". Settings-store failures are logged and
// treated as "show the warning"; other failures reach the caller.
class ConnectionRestrictionDialogUsecase : public ConnectionRestrictionDialogUsecaseIF {
public:
    static constexpr const char* kNotShowKey = "NotShowConnectionRestrictionDialog";

    // Over the product's settings store, made with the given logger.
    explicit ConnectionRestrictionDialogUsecase(Logger logger);
    ConnectionRestrictionDialogUsecase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger);

    QCoro::Task<bool> getNotShowConnectionRestrictionDialogFlag() override;
    QCoro::Task<> saveNotShowConnectionRestrictionDialogFlag(bool value) override;

private:
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    Logger _logger;
    // Once the stored choice was read as "do not show", it is not read again.
    bool _isNotShowCached = false;
};

#pragma once

#include "Model/GatewayInterface/orlm_service_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"

#include <memory>

// The update check as the version screen uses it.
class OrlmUsecase {
public:
    OrlmUsecase(std::unique_ptr<OrlmServiceIF> service, std::shared_ptr<AppOptionUseCaseIF> options);
    virtual ~OrlmUsecase() = default;

    // True when the application manager reports a newer version.
    virtual QCoro::Task<bool> isLatestVerAvailable(AppLocale locale);
    virtual QCoro::Task<> openUpdateApp();
    virtual QCoro::Task<> dispose();

private:
    std::unique_ptr<OrlmServiceIF> _service;
    std::shared_ptr<AppOptionUseCaseIF> _options;
};

// A new, independent use case with its own store and runners; the options come from the
// service locator.
std::unique_ptr<OrlmUsecase> createOrlmUsecase();

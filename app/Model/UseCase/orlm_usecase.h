#pragma once

#include "Model/GatewayInterface/orlm_service_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/orlm_usecase_if.h"

#include <memory>

// The update check over the application manager, with the usage survey consent from the options.
class OrlmUsecase final : public OrlmUsecaseIF {
public:
    OrlmUsecase(std::unique_ptr<OrlmServiceIF> service, std::shared_ptr<AppOptionUseCaseIF> options);

    QCoro::Task<bool> isLatestVerAvailable(AppLocale locale) override;
    QCoro::Task<> openUpdateApp() override;
    QCoro::Task<> dispose() override;

private:
    std::unique_ptr<OrlmServiceIF> _service;
    std::shared_ptr<AppOptionUseCaseIF> _options;
};

// A new, independent use case with its own store and runners; the options come from the
// service locator.
std::unique_ptr<OrlmUsecaseIF> createOrlmUsecase();

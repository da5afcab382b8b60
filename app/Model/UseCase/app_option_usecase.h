#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Utility/logger.h"

#include <memory>
#include <optional>

// The user options, read once from the settings store and cached; a change writes all five
// values. Storage failures never reach the caller: a read takes its default, a write is
// logged and skipped.
class AppOptionUsecase final : public AppOptionUseCaseIF {
public:
    AppOptionUsecase(std::unique_ptr<PersistenceServiceIF> store, Logger logger);

    QCoro::Task<AppOption> getAppOption() override;
    QCoro::Task<> setAppOption(AppOption option) override;
    QCoro::Task<AppOption> refreshAppOption() override;

private:
    QCoro::Task<bool> readFlag(const char* name);
    QCoro::Task<BandwidthControl> readBand();
    QCoro::Task<> write(const char* name, qint64 value);

    std::unique_ptr<PersistenceServiceIF> _store;
    Logger _logger;
    std::optional<AppOption> _cached;
};

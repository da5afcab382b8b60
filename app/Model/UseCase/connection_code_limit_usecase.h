#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/connection_code_limit_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

// "ConnectionCodeAttemptCount" (DWORD) and "ConnectionCodeErrorLockUntil" (local time text,
// "" for none) under the product's settings key.
class ConnectionCodeLimitUsecase : public ConnectionCodeLimitUsecaseIF {
public:
    static constexpr const char* kAttemptCountKey = "ConnectionCodeAttemptCount";
    static constexpr const char* kLockUntilKey = "ConnectionCodeErrorLockUntil";

    // Over the product's settings store.
    explicit ConnectionCodeLimitUsecase(Logger logger);
    ConnectionCodeLimitUsecase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger);

    QCoro::Task<int> getConnectionCodeAttemptCount() override;
    QCoro::Task<> setConnectionCodeAttemptCount(int count) override;
    QCoro::Task<std::optional<QDateTime>> getLockUntil() override;
    QCoro::Task<> setLockUntil(std::optional<QDateTime> lockUntil) override;

    // "2026-12-13 17:05:32.123", with three more digits only when the microseconds are not 0.
    static QString formatLockUntil(const QDateTime& moment);
    // The written form, also with a "T" between date and time and with 0 to 6 fraction
    // digits; nothing for any other text.
    static std::optional<QDateTime> parseLockUntil(const QString& text);

private:
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    Logger _logger;
};

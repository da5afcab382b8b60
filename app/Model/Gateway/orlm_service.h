#pragma once

#include "Model/DriverInterface/process_runner_if.h"
#include "Model/GatewayInterface/orlm_service_if.h"
#include "Model/GatewayInterface/persistence_service_orlm_if.h"
#include "Utility/logger.h"

#include <memory>

class OrlmService final : public OrlmServiceIF {
public:
    // baseAddress ends with "?", ready for the query.
    OrlmService(QString baseAddress, std::unique_ptr<PersistenceServiceOrlmIF> store,
                std::unique_ptr<ProcessRunnerIf> checkRunner, std::unique_ptr<ProcessRunnerIf> updateRunner,
                Logger logger);

    // The update service's address for the configured host: "https://<host>/v1/app/latest?".
    static QString baseAddressFor(const QString& host);
    // The two-digit language id of the update service; "01" for a language it does not know.
    static QString languageId(const AppLocale& locale);

    QCoro::Task<bool> checkLatestVersion(AppLocale locale, bool usageSurveyAllowed) override;
    QCoro::Task<> openUpdateApp() override;
    void dispose() override;

private:
    QStringList arguments(bool check) const;

    QString _baseAddress;
    QString _address;
    QString _programPath;
    bool _usageSurveyAllowed = false;
    std::unique_ptr<PersistenceServiceOrlmIF> _store;
    std::unique_ptr<ProcessRunnerIf> _checkRunner;
    std::unique_ptr<ProcessRunnerIf> _updateRunner;
    Logger _logger;
};

#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/satisfaction_survey_dialog_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

// "NotShowSatisfactionDialog" and "SatisfactionAlreadyAnswered" (DWORD, set only at exactly 1)
// under the product's settings key. Failures are logged; a flag that cannot be read counts as
// not set.
class SatisfactionSurveyDialogUsecase : public SatisfactionSurveyDialogUsecaseIF {
public:
    static constexpr const char* kNotShowKey = "NotShowSatisfactionDialog";
    static constexpr const char* kAnsweredKey = "SatisfactionAlreadyAnswered";

    // Over the product's settings store.
    explicit SatisfactionSurveyDialogUsecase(Logger logger);
    SatisfactionSurveyDialogUsecase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger);

    QCoro::Task<bool> getNotShowSatisfactionSurveyDialogFlag() override;
    QCoro::Task<bool> getAnsweredSatisfactionSurveyFlag() override;
    QCoro::Task<> saveNotShowSatisfactionSurveyDialogFlag(bool isNotShow) override;
    QCoro::Task<> saveAnsweredSatisfactionSurveyFlag() override;
    QCoro::Task<bool> isSurveyDue(std::function<QCoro::Task<quint32>()> readConnectionCount) override;

private:
    QCoro::Task<bool> readFlag(const char* key, bool& cache);
    QCoro::Task<> writeFlag(const char* key, int value);

    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    Logger _logger;
    bool _isNotShowCached = false;
    bool _isAnsweredCached = false;
};

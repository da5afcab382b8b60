#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

// The satisfaction survey's two stored flags. A flag read as set is not read again.
class SatisfactionSurveyDialogUsecaseIF {
public:
    virtual ~SatisfactionSurveyDialogUsecaseIF() = default;

    virtual QCoro::Task<bool> getNotShowSatisfactionSurveyDialogFlag() = 0;
    virtual QCoro::Task<bool> getAnsweredSatisfactionSurveyFlag() = 0;
    virtual QCoro::Task<> saveNotShowSatisfactionSurveyDialogFlag(bool isNotShow) = 0;
    virtual QCoro::Task<> saveAnsweredSatisfactionSurveyFlag() = 0;

    // Due after every tenth connection while neither flag is set. The count is read last, and
    // only when both flags are clear.
    virtual QCoro::Task<bool> isSurveyDue(std::function<QCoro::Task<quint32>()> readConnectionCount) = 0;
};

// Makes a fresh flag store: each survey dialog has its own. The start-up registers the
// application's own in the service locator.
using SatisfactionSurveyDialogUsecaseFactory = std::function<std::shared_ptr<SatisfactionSurveyDialogUsecaseIF>()>;

#pragma once

#include <QCoroTask>

// The satisfaction survey's two stored flags. A flag read as set is not read again.
class SatisfactionSurveyDialogUsecaseIF {
public:
    virtual ~SatisfactionSurveyDialogUsecaseIF() = default;

    virtual QCoro::Task<bool> getNotShowSatisfactionSurveyDialogFlag() = 0;
    virtual QCoro::Task<bool> getAnsweredSatisfactionSurveyFlag() = 0;
    virtual QCoro::Task<> saveNotShowSatisfactionSurveyDialogFlag(bool isNotShow) = 0;
    virtual QCoro::Task<> saveAnsweredSatisfactionSurveyFlag() = 0;
};

#pragma once

#include <QCoroTask>
#include <QStringList>

// The file of request bodies left unsent by an earlier run, as the sender below the gateway
// keeps it. Failures are logged, never raised.
class SendFailedGADataIOIF {
public:
    virtual ~SendFailedGADataIOIF() = default;

    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<QStringList> getFailedGAData() = 0;
    virtual QCoro::Task<> setFailedGAData(QStringList bodies) = 0;
    virtual QCoro::Task<> deleteFailedGAData() = 0;
};

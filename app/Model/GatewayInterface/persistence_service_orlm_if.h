#pragma once

#include <QCoroTask>
#include <QString>

// Read-only text values of the application manager's key. Registry work is synchronous at
// the call; failures are the exceptions of persistence_exceptions.h, raised unchanged.
class PersistenceServiceOrlmIF {
public:
    virtual ~PersistenceServiceOrlmIF() = default;

    virtual QCoro::Task<QString> loadStrDataLocal(QString name) = 0;
};

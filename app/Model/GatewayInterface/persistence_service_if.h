#pragma once

#include <QCoroTask>
#include <QString>

// Typed settings store over the product's Setting key. Registry work is synchronous at
// the call; failures are the exceptions of persistence_exceptions.h, raised unchanged.
class PersistenceServiceIF {
public:
    virtual ~PersistenceServiceIF() = default;

    virtual QCoro::Task<quint32> loadIntDataLocal(QString name) = 0;
    virtual QCoro::Task<QString> loadStrDataLocal(QString name) = 0;
    virtual QCoro::Task<> saveIntDataLocal(QString name, qint64 value) = 0;
    virtual QCoro::Task<> saveStrDataLocal(QString name, QString value) = 0;
};

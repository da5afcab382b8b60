/*
 * In-memory persistence service over a `FakeSettings` that several services can share. Reads throw
 * `KeyNotFound` for a missing name and `GeneralException` when the stored type is wrong. Writes
 * throw `GeneralException` while `failWrites` is set, and otherwise count and store the value.
 */
#pragma once

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/GatewayInterface/persistence_service_if.h"

#include <QMap>
#include <QVariant>

#include <memory>

// In-memory settings store; a missing value fails as KeyNotFound.
struct FakeSettings {
    QMap<QString, QVariant> values;
    bool failWrites = false;
    int writes = 0;
};

class FakePersistenceService : public PersistenceServiceIF {
public:
    explicit FakePersistenceService(std::shared_ptr<FakeSettings> settings) : _settings(std::move(settings)) {}

    QCoro::Task<quint32> loadIntDataLocal(QString name) override
    {
        const QVariant v = value(name);
        // The type must be exactly UInt. Values written by `saveIntDataLocal` pass, but a string
        // stored under the same name fails here.
        if (v.typeId() != QMetaType::UInt)
            throw GeneralException("Failed to read registry value or Other class");
        co_return v.toUInt();
    }
    QCoro::Task<QString> loadStrDataLocal(QString name) override
    {
        const QVariant v = value(name);
        if (v.typeId() != QMetaType::QString)
            throw GeneralException("Failed to read registry value.");
        co_return v.toString();
    }
    QCoro::Task<> saveIntDataLocal(QString name, qint64 v) override
    {
        // Stored as quint32 so `loadIntDataLocal` accepts it; only the low 32 bits are kept, e.g.
        // 4294967301 reads back as 5.
        write(name, QVariant::fromValue(static_cast<quint32>(v)));
        co_return;
    }
    QCoro::Task<> saveStrDataLocal(QString name, QString v) override
    {
        write(name, v);
        co_return;
    }

private:
    QVariant value(const QString& name) const
    {
        if (!_settings->values.contains(name))
            throw KeyNotFound("Registry value not found.");
        return _settings->values.value(name);
    }
    void write(const QString& name, const QVariant& v)
    {
        if (_settings->failWrites)
            throw GeneralException("Failed to write registry value.");
        // Counts only writes that succeed, since a failing write throws before this line.
        ++_settings->writes;
        _settings->values[name] = v;
    }

    std::shared_ptr<FakeSettings> _settings;
};

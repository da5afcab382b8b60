/*
 * Declares the analytics use case: start-up and termination are awaited, events, screen views and
 * the collection switch are plain calls, and the connection count is read or incremented
 * asynchronously.
 */
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

class GoogleAnalyticsUseCaseInterface {
public:
    virtual ~GoogleAnalyticsUseCaseInterface() = default;

    virtual QCoro::Task<> initialize() = 0;
    virtual void sendLogEvent(QString name, QStringList params) = 0;
    virtual void sendScreenView(QString screenName) = 0;
    virtual QCoro::Task<> terminateLogEvent() = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    // The stored count is a DWORD: unsigned over its whole range.
    virtual QCoro::Task<quint32> getConnectionCount() = 0;
    virtual QCoro::Task<quint32> incrementConnectionCount() = 0;
};

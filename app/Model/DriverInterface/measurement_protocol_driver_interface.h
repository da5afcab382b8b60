/*
 * Declares an analytics event sender whose setup and shutdown are awaitable tasks, while
 * sendLogEvent returns nothing, so a caller cannot await or learn the outcome of a single event.
 */
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

// Event parameters in the order they are sent.
using AnalyticsParams = QList<QPair<QString, QString>>;

class MeasurementProtocolDriverInterface {
public:
    virtual ~MeasurementProtocolDriverInterface() = default;

    virtual QCoro::Task<> initialize() = 0;
    virtual void sendLogEvent(QString name, AnalyticsParams params) = 0;
    virtual QCoro::Task<> terminateLogEvent() = 0;
    virtual void setEnabled(bool enabled) = 0;
};

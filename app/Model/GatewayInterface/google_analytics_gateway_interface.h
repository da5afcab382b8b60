/*
 * Analytics interface: initialize, send named events with parameters, finish sending, and switch
 * collection on or off.
 */
#pragma once

#include "Model/DriverInterface/measurement_protocol_driver_interface.h"

class GoogleAnalyticsGatewayInterface {
public:
    virtual ~GoogleAnalyticsGatewayInterface() = default;

    virtual QCoro::Task<> initialize() = 0;
    virtual void sendLogEvent(QString name, AnalyticsParams params) = 0;
    virtual QCoro::Task<> terminateLogEvent() = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
};

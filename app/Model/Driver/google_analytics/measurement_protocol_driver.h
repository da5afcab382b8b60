#pragma once

#include "Model/Driver/google_analytics/send_manager.h"
#include "Model/DriverInterface/measurement_protocol_driver_interface.h"

#include <memory>

// Compact request body: {"client_id":..,"events":[{"name":..,"params":{..}}]}, members in order.
QByteArray encodeRequestBody(const QString& clientId, const QString& name, const AnalyticsParams& params);

// Consent gate in front of the sender: while disabled, new events are dropped.
class MeasurementProtocolDriver : public MeasurementProtocolDriverInterface {
public:
    MeasurementProtocolDriver(Logger logger, QString clientId, std::unique_ptr<SendManager> sendManager);

    QCoro::Task<> initialize() override;
    void sendLogEvent(QString name, AnalyticsParams params) override;
    QCoro::Task<> terminateLogEvent() override;
    void setEnabled(bool enabled) override { _enabled = enabled; }

private:
    Logger _logger;
    bool _enabled = false;
    QString _clientId;
    std::unique_ptr<SendManager> _sendManager;
};

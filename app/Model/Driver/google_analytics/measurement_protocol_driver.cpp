/*
 * Turns analytics events into JSON request bodies and hands them to a SendManager, which the
 * driver starts and ends. sendLogEvent drops events while disabled, and _enabled starts false, so
 * nothing is queued until setEnabled(true) is called.
 */
#include "Model/Driver/google_analytics/measurement_protocol_driver.h"

#include <nlohmann/json.hpp>

QByteArray encodeRequestBody(const QString& clientId, const QString& name, const AnalyticsParams& params)
{
    // ordered_json keeps insertion order, so params appear in the order AnalyticsParams iterates
    // and the output is predictable byte for byte.
    nlohmann::ordered_json paramObject = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params)
        paramObject[key.toStdString()] = value.toStdString();
    nlohmann::ordered_json event = nlohmann::ordered_json::object();
    event["name"] = name.toStdString();
    event["params"] = std::move(paramObject);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["client_id"] = clientId.toStdString();
    body["events"] = nlohmann::ordered_json::array({std::move(event)});
    // An indent of -1 gives compact output, ensure_ascii false keeps non-ASCII text as raw UTF-8,
    // and replace substitutes invalid UTF-8 instead of throwing.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

MeasurementProtocolDriver::MeasurementProtocolDriver(Logger logger, QString clientId,
                                                     std::unique_ptr<SendManager> sendManager)
    : _logger(std::move(logger)), _clientId(std::move(clientId)), _sendManager(std::move(sendManager))
{
}

QCoro::Task<> MeasurementProtocolDriver::initialize()
{
    co_await _sendManager->start();
}

void MeasurementProtocolDriver::sendLogEvent(QString name, AnalyticsParams params)
{
    if (!_enabled)
        return;
    _sendManager->enqueue(QString::fromUtf8(encodeRequestBody(_clientId, name, params)));
}

QCoro::Task<> MeasurementProtocolDriver::terminateLogEvent()
{
    co_await _sendManager->end();
}

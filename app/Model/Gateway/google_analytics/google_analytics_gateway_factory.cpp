/*
 * Builds the production analytics gateway. A registry driver supplies the client id, and a driver
 * maker builds, for that id, a sender that posts to the collection URL through curl with a CA
 * bundle and keeps unsent bodies in a support-directory file. A UUID maker provides a new id when
 * none is stored. The ZT_GA_* values come from build-time macros.
 */
#include "Model/Gateway/google_analytics/google_analytics_gateway_factory.h"

#include "Model/Driver/google_analytics/curl_http_client.h"
#include "Model/Driver/google_analytics/measurement_protocol_driver.h"
#include "Model/Driver/registry_io.h"
#include "Model/Driver/support_directory_io.h"
#include "Model/Gateway/google_analytics/measurement_protocol_gateway.h"
#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"

#include <QUuid>

namespace {

// Endpoint settings are fixed at build time; the URL holds the API secret.
QString collectionUrl()
{
    return QStringLiteral("https://%1/mp/collect?api_secret=%2&measurement_id=%3")
        .arg(QStringLiteral(ZT_GA_COLLECTION_HOST), QStringLiteral(ZT_GA_API_SECRET),
             QStringLiteral(ZT_GA_MEASUREMENT_ID));
}

CurlHttpClient::Options collectionClientOptions()
{
    CurlHttpClient::Options options;
    options.caBundlePath = QStringLiteral(ZT_GA_CA_BUNDLE);
    return options;
}

} // namespace

std::unique_ptr<GoogleAnalyticsGatewayInterface> GoogleAnalyticsGatewayFactory::create(const Logger& logger)
{
    // This registry is local, and that is enough: the gateway uses it only while it is being
    // constructed and does not store it.
    RegistryIO registry(logger);
    // The maker captures the logger by value, so the drivers it builds keep their own copy after
    // create returns.
    const auto makeDriver = [logger](QString clientId) -> std::unique_ptr<MeasurementProtocolDriverInterface> {
        auto sendManager = std::make_unique<SendManager>(
            logger, collectionUrl(), std::make_unique<CurlHttpClient>(collectionClientOptions()),
            std::make_unique<SendFailedGADataIO>(std::make_unique<SupportDirectoryIO>(logger), logger));
        return std::make_unique<MeasurementProtocolDriver>(logger, std::move(clientId), std::move(sendManager));
    };
    return std::make_unique<MeasurementProtocolGateway>(
        logger, registry, makeDriver, [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); });
}

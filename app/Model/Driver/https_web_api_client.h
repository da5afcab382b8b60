#pragma once

#include "Model/Driver/digest_auth.h"
#include "Model/DriverInterface/certificate_pin_store_if.h"
#include "Model/DriverInterface/web_api_client_if.h"
#include "Utility/logger.h"

#include <curl/curl.h>

#include <functional>
#include <memory>

// libcurl GET client with Digest authentication answered by us (RFC 7616, nonce counted
// across requests). Certificates are validated as usual; a projector whose certificate does
// not validate is accepted only when its public key matches the key pinned at first contact.
class HttpsWebApiClient : public WebApiClientIf {
public:
    using CredentialsLoader = std::function<QCoro::Task<DigestCredentials>()>;

    struct Options {
        // Trusted roots besides the system's (tests); empty for the system's only.
        QString caBundlePath;
    };

    HttpsWebApiClient(Logger logger, CredentialsLoader credentials, std::shared_ptr<CertificatePinStoreIF> pins,
                      Options options = {});

    QCoro::Task<> init() override;
    QCoro::Task<WebApiResponse> request(QString uri, QMap<QByteArray, QByteArray> headers,
                                        std::chrono::milliseconds timeout) override;
    QCoro::Task<WebApiResponse> requestNoHeader(QString uri, std::chrono::milliseconds timeout) override;
    void dispose() override;

private:
    // Shared with a transfer in flight, so the handle outlives a client disposed meanwhile.
    struct Connection {
        CURL* handle = nullptr;
        bool busy = false;
        // libcurl may still report into it while closing the connection at cleanup.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        ~Connection() { if (handle) curl_easy_cleanup(handle); }
    };
    enum class Trust { standard, pinned, firstContact };
    struct Transfer;

    QCoro::Task<Transfer> transfer(QString uri, QMap<QByteArray, QByteArray> headers, QByteArray authorization,
                                   std::chrono::steady_clock::time_point deadline);
    QCoro::Task<Transfer> perform(std::shared_ptr<Connection> connection, QString uri,
                                  QMap<QByteArray, QByteArray> headers, QByteArray authorization,
                                  long timeoutMs, Trust trust, QByteArray pin);

    Logger _logger;
    CredentialsLoader _loadCredentials;
    std::shared_ptr<CertificatePinStoreIF> _pins;
    Options _options;
    std::shared_ptr<Connection> _connection;
    std::unique_ptr<DigestSession> _digest;
    // Set once the projector's certificate failed standard validation in this client.
    bool _usePins = false;
};

// base64 SHA-256 of the certificate's SubjectPublicKeyInfo; empty when it cannot be read.
QByteArray publicKeyPin(const QByteArray& pemCertificate);

#pragma once

#include "Model/Driver/digest_auth.h"
#include "Model/DriverInterface/certificate_key_change_prompt_if.h"
#include "Model/DriverInterface/certificate_pin_store_if.h"
#include "Model/DriverInterface/web_api_client_if.h"
#include "Utility/logger.h"

#include <functional>
#include <memory>
#include <optional>

class BodySink;
class CurlTransfer;

// libcurl GET client with Digest authentication answered by us (RFC 7616, nonce counted
// across requests). Certificates are validated as usual; a projector whose certificate does
// not validate is accepted only when its public key matches the key pinned for it, and a key
// is pinned only by the first answer that accepted our credentials. A projector showing
// another key than its pinned one is refused, unless the user, asked once per connection,
// accepts the key it shows, which then replaces the pin.
class HttpsWebApiClient : public WebApiClientIf {
public:
    using CredentialsLoader = std::function<QCoro::Task<DigestCredentials>()>;

    struct Options {
        // Trusted roots besides the system's (tests); empty for the system's only.
        QString caBundlePath;
        // Asked when a projector's key no longer matches its pin; none: always refused.
        std::shared_ptr<CertificateKeyChangePromptIF> keyChangePrompt;
    };

    HttpsWebApiClient(Logger logger, CredentialsLoader credentials, std::shared_ptr<CertificatePinStoreIF> pins,
                      Options options = {});
    ~HttpsWebApiClient() override;

    QCoro::Task<> init() override;
    QCoro::Task<WebApiResponse> request(QString uri, QMap<QByteArray, QByteArray> headers,
                                        std::chrono::milliseconds timeout) override;
    QCoro::Task<WebApiResponse> requestNoHeader(QString uri, std::chrono::milliseconds timeout) override;
    QCoro::Task<WebApiFileResponse> requestToFile(QString uri, QMap<QByteArray, QByteArray> headers,
                                                  std::chrono::milliseconds timeout, QString path,
                                                  qint64 maxBytes) override;
    void dispose() override;

private:
    enum class Trust { standard, pinned, firstContact };
    struct Transfer;
    // What a request's time-out bounds: the connection and the whole exchange (its
    // authentication round included), or the connection and each pause in the answers, however
    // long the whole takes.
    struct Timing {
        std::chrono::milliseconds timeout;
        std::optional<std::chrono::steady_clock::time_point> deadline; // none: each pause
    };
    // The time-outs of one transfer of an exchange.
    struct Limits {
        long connectMs = 0;
        long totalMs = 0;
        long noProgressMs = 0;
    };

    // The request with its authentication round; the last answer's body is in the sink.
    // Answers the last status.
    QCoro::Task<long> exchange(QString uri, QMap<QByteArray, QByteArray> headers, Timing timing, BodySink& sink);
    QCoro::Task<Transfer> transfer(QString uri, QMap<QByteArray, QByteArray> headers, QByteArray authorization,
                                   Timing timing, BodySink& sink);
    QCoro::Task<Transfer> perform(std::shared_ptr<CurlTransfer> connection, QString uri,
                                  QMap<QByteArray, QByteArray> headers, QByteArray authorization, Limits limits,
                                  Trust trust, QByteArray pin, BodySink& sink);
    QCoro::Task<bool> acceptChangedKey(QString host, QByteArray shownPin);

    Logger _logger;
    CredentialsLoader _loadCredentials;
    std::shared_ptr<CertificatePinStoreIF> _pins;
    Options _options;
    std::shared_ptr<CurlTransfer> _connection;
    std::unique_ptr<DigestSession> _digest;
    // Set once the projector's certificate failed standard validation in this client.
    bool _usePins = false;
    // The certificate that an unpinned projector showed at the handshake of the connection in
    // use (libcurl reports it only for the transfer that made the connection).
    QByteArray _unpinnedCertificate;
    // The certificate shown at the last handshake that the pin refused.
    QByteArray _refusedCertificate;
    // The user was asked about a changed key since init: once per connection.
    bool _keyChangeAsked = false;
};

// base64 SHA-256 of the certificate's SubjectPublicKeyInfo; empty when it cannot be read.
QByteArray publicKeyPin(const QByteArray& pemCertificate);

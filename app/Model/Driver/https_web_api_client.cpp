#include "Model/Driver/https_web_api_client.h"

#include "Model/Driver/curl_async.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

namespace {

size_t collectBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Keeps the WWW-Authenticate values of the last response only (a 100 Continue starts anew).
size_t collectChallenges(char* data, size_t size, size_t count, void* target)
{
    auto* challenges = static_cast<QList<QByteArray>*>(target);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        challenges->clear();
    else if (line.toLower().startsWith("www-authenticate:"))
        challenges->append(line.mid(17).trimmed());
    return size * count;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

QByteArray firstPeerCertificate(CURL* handle)
{
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs < 1)
        return {};
    for (curl_slist* item = info->certinfo[0]; item; item = item->next) {
        const QByteArray field(item->data);
        if (field.startsWith("Cert:"))
            return field.mid(5);
    }
    return {};
}

QString hostKey(const QString& uri)
{
    const QUrl url(uri);
    return url.port() < 0 ? url.host() : url.host() + ':' + QString::number(url.port());
}

} // namespace

QByteArray publicKeyPin(const QByteArray& pemCertificate)
{
    const QSslCertificate certificate(pemCertificate, QSsl::Pem);
    const QByteArray spki = certificate.isNull() ? QByteArray() : certificate.publicKey().toDer();
    if (spki.isEmpty())
        return {};
    return QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64();
}

struct HttpsWebApiClient::Transfer {
    long status = 0;
    QByteArray body;
    QList<QByteArray> challenges;
    CURLcode code = CURLE_OK;
    QString error;
    QByteArray peerCertificate;
};

HttpsWebApiClient::HttpsWebApiClient(Logger logger, CredentialsLoader credentials,
                                     std::shared_ptr<CertificatePinStoreIF> pins, Options options)
    : _logger(std::move(logger)), _loadCredentials(std::move(credentials)), _pins(std::move(pins)),
      _options(std::move(options))
{
}

QCoro::Task<> HttpsWebApiClient::init()
{
    dispose();
    _digest = std::make_unique<DigestSession>(co_await _loadCredentials());
    _connection = std::make_shared<Connection>();
    _connection->handle = curl_easy_init();
    _usePins = false;
}

void HttpsWebApiClient::dispose()
{
    _connection.reset();
    _digest.reset();
}

QCoro::Task<WebApiResponse> HttpsWebApiClient::requestNoHeader(QString uri, std::chrono::milliseconds timeout)
{
    QMap<QByteArray, QByteArray> noHeaders;
    co_return co_await request(std::move(uri), noHeaders, timeout);
}

QCoro::Task<WebApiResponse> HttpsWebApiClient::request(QString uri, QMap<QByteArray, QByteArray> headers,
                                                       std::chrono::milliseconds timeout)
{
    if (!_connection || !_connection->handle || !_digest)
        throw WebApiError("the client is not initialised");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const QByteArray path = QUrl(uri).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);

    // Arguments of awaited calls are named: GCC 12 may destroy a temporary there twice.
    QByteArray authorization = _digest->authorization("GET", path);
    Transfer answer = co_await transfer(uri, headers, authorization, deadline);
    if (answer.status == 401 && _digest) {
        // A fresh (or stale) challenge: answer it once; a second 401 is the caller's failure.
        if (auto challenge = parseDigestChallenges(answer.challenges)) {
            _digest->setChallenge(std::move(*challenge));
            authorization = _digest->authorization("GET", path);
            answer = co_await transfer(uri, headers, authorization, deadline);
        }
    }
    co_return WebApiResponse{answer.status, std::move(answer.body)};
}

QCoro::Task<HttpsWebApiClient::Transfer> HttpsWebApiClient::transfer(QString uri, QMap<QByteArray, QByteArray> headers,
                                                                     QByteArray authorization,
                                                                     std::chrono::steady_clock::time_point deadline)
{
    const auto remainingMs = [deadline] {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    };
    const auto check = [](const Transfer& t) {
        if (t.code == CURLE_OPERATION_TIMEDOUT)
            throw WebApiTimeout("no answer within the time-out");
        if (t.code != CURLE_OK)
            throw WebApiError(t.error.toStdString());
    };
    const std::shared_ptr<Connection> connection = _connection;

    if (!_usePins) {
        if (remainingMs() <= 0)
            throw WebApiTimeout("no answer within the time-out");
        const long timeoutMs = remainingMs();
        const QByteArray noPin;
        Transfer t = co_await perform(connection, uri, headers, authorization, timeoutMs, Trust::standard, noPin);
        if (t.code != CURLE_PEER_FAILED_VERIFICATION) {
            check(t);
            co_return t;
        }
        _logger.info("Projector certificate does not validate; using its pinned key");
        _usePins = true;
    }

    const QString host = hostKey(uri);
    const std::optional<QByteArray> pin = co_await _pins->pin(host);
    if (remainingMs() <= 0)
        throw WebApiTimeout("no answer within the time-out");
    const long timeoutMs = remainingMs();
    const QByteArray pinValue = pin.value_or(QByteArray());
    const Trust trust = pin ? Trust::pinned : Trust::firstContact;
    Transfer t = co_await perform(connection, uri, headers, authorization, timeoutMs, trust, pinValue);
    if (t.code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
        _logger.error("Projector certificate key changed, refused: " + host.toStdString());
        throw WebApiError("the projector's certificate key does not match its pinned key");
    }
    check(t);
    if (!pin) {
        const QByteArray newPin = publicKeyPin(t.peerCertificate);
        if (newPin.isEmpty())
            throw WebApiError("cannot read the projector's certificate key");
        co_await _pins->setPin(host, newPin);
        _logger.info("Projector certificate key pinned at first contact: " + host.toStdString());
    }
    co_return t;
}

QCoro::Task<HttpsWebApiClient::Transfer> HttpsWebApiClient::perform(std::shared_ptr<Connection> connection,
                                                                    QString uri, QMap<QByteArray, QByteArray> headers,
                                                                    QByteArray authorization, long timeoutMs,
                                                                    Trust trust, QByteArray pin)
{
    Transfer t;
    if (connection->busy) {
        t.code = CURLE_SEND_ERROR;
        t.error = QStringLiteral("another request is in progress");
        co_return t;
    }
    CURL* h = connection->handle;
    const QByteArray url = uri.toUtf8();
    HeaderList headerList;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        headerList.list = curl_slist_append(headerList.list, (it.key() + ": " + it.value()).constData());
    if (!authorization.isEmpty())
        headerList.list = curl_slist_append(headerList.list, ("Authorization: " + authorization).constData());
    const QByteArray pinText = "sha256//" + pin;
    const QByteArray caPath = _options.caBundlePath.toLocal8Bit();
    char* errorBuffer = connection->errorBuffer;
    errorBuffer[0] = '\0';

    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.list);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t.body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collectChallenges);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t.challenges);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    if (!caPath.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caPath.constData());
    switch (trust) {
    case Trust::standard:
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        break;
    case Trust::pinned:
        // The pin is checked during the handshake, before any request is sent.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, pinText.constData());
        break;
    case Trust::firstContact:
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
        break;
    }

    connection->busy = true;
    t.code = co_await performAsync(h);
    connection->busy = false;
    if (t.code != CURLE_OK) {
        t.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(t.code));
        co_return t;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.status);
    if (trust == Trust::firstContact)
        t.peerCertificate = firstPeerCertificate(h);
    co_return t;
}

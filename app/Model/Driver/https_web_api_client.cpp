/*
 * Sends authenticated GET requests to a projector through libcurl, answering Digest challenges and
 * trusting its certificate either by normal validation or by a stored public-key pin. request and
 * requestToFile each build a BodySink and a Timing and pass them to exchange. exchange sends
 * through transfer, answers one 401 with a new Digest authorization, and pins a first-contact key
 * once the credentials were accepted. transfer chooses the trust mode: standard validation until a
 * handshake fails verification, then the pin store's key, with acceptChangedKey asking the user
 * when the shown key differs. perform sets up the shared libcurl handle for one attempt and
 * records the certificates it saw, and init must run before any request.
 */
#include "Model/Driver/https_web_api_client.h"

#include "Model/Driver/body_sink.h"
#include "Model/Driver/curl_transfer.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

namespace {

// Keeps the WWW-Authenticate values of the last response only (a 100 Continue starts anew),
// as they came: only the line end is taken off, so the challenge reader sees any control
// character in them.
size_t collectChallenges(char* data, size_t size, size_t count, void* target)
{
    // libcurl calls this once per header line, with size*count bytes and no terminator; answering
    // any other count than that length makes libcurl abort the transfer.
    auto* challenges = static_cast<QList<QByteArray>*>(target);
    QByteArrayView line(data, static_cast<qsizetype>(size * count));
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    constexpr QByteArrayView kName("www-authenticate:");
    if (line.startsWith("HTTP/"))
        challenges->clear();
    else if (line.size() >= kName.size() && line.first(kName.size()).compare(kName, Qt::CaseInsensitive) == 0)
        challenges->append(line.sliced(kName.size()).toByteArray());
    return size * count;
}

// Reads the chain libcurl gathered with CURLOPT_CERTINFO on, where index 0 is the peer's own
// certificate; each entry is a "Name:value" string, and the "Cert:" one holds the PEM text,
// answered without its five-character prefix.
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

// A PEM that does not parse gives a null certificate and an unexportable key gives empty DER; both
// answer empty so callers refuse. The text is what follows "sha256//" in perform's pin.
QByteArray publicKeyPin(const QByteArray& pemCertificate)
{
    const QSslCertificate certificate(pemCertificate, QSsl::Pem);
    const QByteArray spki = certificate.isNull() ? QByteArray() : certificate.publicKey().toDer();
    if (spki.isEmpty())
        return {};
    return QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64();
}

// One libcurl attempt's outcome, with the Digest challenges found in its headers.
struct HttpsWebApiClient::Transfer {
    CurlTransfer::Result result;
    QList<QByteArray> challenges;
    // Made without a pin for the projector: its key is pinned once it accepts us.
    bool unpinned = false;
};

HttpsWebApiClient::HttpsWebApiClient(Logger logger, CredentialsLoader credentials,
                                     std::shared_ptr<CertificatePinStoreIF> pins, Options options)
    : _logger(std::move(logger)),
      _loadCredentials(std::move(credentials)),
      _pins(std::move(pins)),
      _options(std::move(options))
{
}

HttpsWebApiClient::~HttpsWebApiClient() = default;

QCoro::Task<> HttpsWebApiClient::init()
{
    // Disposed first, so a failing credentials load leaves the client uninitialised and exchange
    // refuses to run.
    dispose();
    DigestCredentials credentials = co_await _loadCredentials();
    _digest = std::make_unique<DigestSession>(std::move(credentials));
    _connection = std::make_shared<CurlTransfer>();
    // The next request tries standard validation again, and the prompt may be shown once more.
    _usePins = false;
    _unpinnedCertificate.clear();
    _refusedCertificate.clear();
    _keyChangeAsked = false;
}

void HttpsWebApiClient::dispose()
{
    // Only this client's reference goes; a transfer holding its own copy keeps the CurlTransfer
    // alive until it ends.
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
    BodySink sink(kMaxBodyInMemory);
    // The deadline spans both attempts of a Digest round: with 5000 ms, a first attempt taking
    // 1200 ms leaves about 3800 ms for the second.
    const Timing timing{timeout, std::chrono::steady_clock::now() + timeout};
    const long status = co_await exchange(std::move(uri), std::move(headers), timing, sink);
    co_return WebApiResponse{status, sink.takeBody()};
}

QCoro::Task<WebApiFileResponse> HttpsWebApiClient::requestToFile(QString uri, QMap<QByteArray, QByteArray> headers,
                                                                 std::chrono::milliseconds timeout, QString path,
                                                                 qint64 maxBytes)
{
    BodySink sink(std::move(path), maxBytes);
    WebApiFileResponse response;
    try {
        // A large file on a slow network takes long; it ends when it stops coming.
        const Timing timing{timeout, std::nullopt};
        response.status = co_await exchange(std::move(uri), std::move(headers), timing, sink);
        // The file must be completed after the last transfer; a failure here reaches the catch and
        // the file is discarded.
        if (!sink.finish())
            throw WebApiError("cannot write the answer's body: " + sink.errorText().toStdString());
    } catch (...) {
        // A refused or broken body leaves nothing behind.
        sink.discard();
        throw;
    }
    response.size = sink.size();
    co_return response;
}

QCoro::Task<long> HttpsWebApiClient::exchange(QString uri, QMap<QByteArray, QByteArray> headers, Timing timing,
                                              BodySink& sink)
{
    // _digest is checked as well, because dispose clears it.
    if (!_connection || !_connection->valid() || !_digest)
        throw WebApiError("the client is not initialised");
    const QByteArray path = QUrl(uri).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);

    // Arguments of awaited calls are named: GCC 12 may destroy a temporary there twice.
    QByteArray authorization = _digest->authorization("GET", path);
    Transfer answer = co_await transfer(uri, headers, authorization, timing, sink);
    // _digest is tested again because dispose may have run while the first transfer was suspended.
    if (answer.result.status == 401 && _digest) {
        // A fresh (or stale) challenge: answer it once; a second 401 is the caller's failure.
        if (auto challenge = parseDigestChallenges(answer.challenges)) {
            _digest->setChallenge(std::move(*challenge));
            authorization = _digest->authorization("GET", path);
            // The second attempt writes into the same sink, so the caller gets the body of this
            // last answer.
            answer = co_await transfer(uri, headers, authorization, timing, sink);
        } else {
            _logger.error("The projector's answer holds no Digest challenge that can be answered");
        }
    }
    // Only a device that accepted our credentials may take the pin: one that does not know
    // the password must not claim the address for its own key.
    if (answer.unpinned && !authorization.isEmpty() && answer.result.status != 401) {
        // The certificate was saved by perform at the first-contact handshake; an unreadable one
        // fails the request instead of leaving the address without a pin.
        const QString host = hostKey(uri);
        const QByteArray newPin = publicKeyPin(_unpinnedCertificate);
        if (newPin.isEmpty())
            throw WebApiError("cannot read the projector's certificate key");
        // From here on transfer finds this pin and uses Trust::pinned for the host.
        co_await _pins->setPin(host, newPin);
        _logger.info("Projector certificate key pinned: " + host.toStdString());
    }
    co_return answer.result.status;
}

QCoro::Task<HttpsWebApiClient::Transfer> HttpsWebApiClient::transfer(QString uri, QMap<QByteArray, QByteArray> headers,
                                                                     QByteArray authorization, Timing timing,
                                                                     BodySink& sink)
{
    // What is left of the exchange's time for the next transfer.
    const auto limits = [&timing] {
        const auto timeoutMs = static_cast<long>(timing.timeout.count());
        // Without a deadline, connect and stall each get the full timeout and the total stays 0;
        // with one, connect and total get what remains, e.g. 5000 ms with 1200 ms used gives
        // Limits{3800, 3800, 0}.
        if (!timing.deadline)
            return Limits{timeoutMs, 0, timeoutMs};
        const auto remainingMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(*timing.deadline - std::chrono::steady_clock::now())
                .count());
        // Time spent awaiting the pin store or the user counts too, since limits is taken just
        // before each attempt.
        if (remainingMs <= 0)
            throw WebApiTimeout("no answer within the time-out");
        return Limits{remainingMs, remainingMs, 0};
    };
    // A timeout is reported first, then body overflow or write errors, ahead of a generic libcurl
    // error, so the caller sees the underlying cause.
    const auto check = [&sink](const Transfer& t) {
        if (t.result.code == CURLE_OPERATION_TIMEDOUT)
            throw WebApiTimeout(t.result.error.toStdString());
        if (sink.exceeded())
            throw WebApiBodyTooLarge("the answer's body is larger than " + std::to_string(sink.maxBytes()) + " bytes");
        if (!sink.errorText().isEmpty())
            throw WebApiError("cannot write the answer's body: " + sink.errorText().toStdString());
        if (t.result.code != CURLE_OK)
            throw WebApiError(t.result.error.toStdString());
    };
    // The local copy keeps the connection alive across suspensions even if dispose or init
    // replaces _connection.
    const std::shared_ptr<CurlTransfer> connection = _connection;

    if (!_usePins) {
        const Limits first = limits();
        const QByteArray noPin;
        Transfer t = co_await perform(connection, uri, headers, authorization, first, Trust::standard, noPin, sink);
        // Only a verification failure falls through to pinning; any other result, failures
        // included, goes to check.
        if (t.result.code != CURLE_PEER_FAILED_VERIFICATION) {
            check(t);
            co_return t;
        }
        _logger.info("Projector certificate does not validate; using its pinned key");
        // Stays set until init, so later requests go straight to the pin.
        _usePins = true;
    }

    const QString host = hostKey(uri);
    const std::optional<QByteArray> pin = co_await _pins->pin(host);
    const Limits pinned = limits();
    const QByteArray pinValue = pin.value_or(QByteArray());
    // No stored pin means first contact; exchange pins the key only after the credentials are
    // accepted.
    const Trust trust = pin ? Trust::pinned : Trust::firstContact;
    Transfer t = co_await perform(connection, uri, headers, authorization, pinned, trust, pinValue, sink);
    if (t.result.code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
        // perform saved the certificate that carried the refused key, so its own pin can be
        // offered.
        const QByteArray shownPin = publicKeyPin(_refusedCertificate);
        const bool accepted = co_await acceptChangedKey(host, shownPin);
        if (!accepted) {
            _logger.error("Projector certificate key changed, refused: " + host.toStdString());
            throw WebApiError("the projector's certificate key does not match its pinned key");
        }
        // Only the key that the user accepted gets through, checked again at the handshake.
        const Limits retry = limits();
        t = co_await perform(connection, uri, headers, authorization, retry, Trust::pinned, shownPin, sink);
        // The device showed yet another key than the one just accepted.
        if (t.result.code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
            throw WebApiError("the projector's certificate key changed again");
    }
    check(t);
    co_return t;
}

QCoro::Task<bool> HttpsWebApiClient::acceptChangedKey(QString host, QByteArray shownPin)
{
    // Refused without asking when already asked since init, no prompt is set, or no key could be
    // read; e.g. a second mismatch after a refusal is refused silently.
    if (_keyChangeAsked || !_options.keyChangePrompt || shownPin.isEmpty())
        co_return false;
    // Set before the await, so a mismatch arriving during the prompt is refused instead of asking
    // twice.
    _keyChangeAsked = true;
    _logger.info("Projector certificate key changed, asking the user: " + host.toStdString());
    const std::shared_ptr<CertificateKeyChangePromptIF> prompt = _options.keyChangePrompt;
    const bool accepted = co_await prompt->acceptChangedKey(host);
    if (!accepted)
        co_return false;
    // Stored before the retry, so the accepted key stays pinned for later connections.
    co_await _pins->setPin(host, shownPin);
    _logger.info("Projector certificate key replaced by the user's choice: " + host.toStdString());
    co_return true;
}

QCoro::Task<HttpsWebApiClient::Transfer> HttpsWebApiClient::perform(std::shared_ptr<CurlTransfer> connection,
                                                                    QString uri, QMap<QByteArray, QByteArray> headers,
                                                                    QByteArray authorization, Limits limits,
                                                                    Trust trust, QByteArray pin, BodySink& sink)
{
    Transfer t;
    CurlTransfer::Request request;
    request.url = uri.toUtf8();
    // Each header becomes "Name: value"; QMap iteration orders them by name.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.headers.append(it.key() + ": " + it.value());
    if (!authorization.isEmpty())
        request.headers.append("Authorization: " + authorization);
    request.connectTimeoutMs = limits.connectMs;
    request.timeoutMs = limits.totalMs;
    request.noProgressMs = limits.noProgressMs;
    request.caBundlePath = _options.caBundlePath;
    // A busy connection is reported as CURLE_SEND_ERROR with status 0, which check turns into a
    // WebApiError.
    if (!connection->prepare(request)) {
        t.result = {CURLE_SEND_ERROR, 0, QStringLiteral("another request is in progress")};
        co_return t;
    }
    if (!sink.restart()) {
        t.result = {CURLE_WRITE_ERROR, 0, QStringLiteral("cannot open the body's file")};
        co_return t;
    }
    // libcurl's pinned-key form: "sha256//" followed by the base64 hash publicKeyPin makes.
    const QByteArray pinText = "sha256//" + pin;

    CURL* h = connection->handle();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, BodySink::write);
    // The callbacks receive raw pointers to sink and t.challenges, both alive until the perform
    // below completes.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collectChallenges);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t.challenges);
    if (trust != Trust::standard) {
        // The pin is checked during the handshake, before any request is sent.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // nullptr clears a pin left on the reused handle by an earlier attempt.
    curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, trust == Trust::pinned ? pinText.constData() : nullptr);
    // With a pin too: a refused key is shown to the user by the certificate that carried it.
    curl_easy_setopt(h, CURLOPT_CERTINFO, trust == Trust::standard ? 0L : 1L);

    const CurlTransfer::Result result = co_await connection->perform();
    t.result = result;
    if (t.result.code == CURLE_OK && trust == Trust::firstContact) {
        t.unpinned = true;
        // An empty certificate, as on a reused connection, keeps the one saved when the connection
        // was made.
        if (QByteArray certificate = firstPeerCertificate(h); !certificate.isEmpty())
            _unpinnedCertificate = std::move(certificate);
    }
    if (t.result.code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        _refusedCertificate = firstPeerCertificate(h);
    co_return t;
}

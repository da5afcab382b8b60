#include "Model/Driver/google_analytics/curl_http_client.h"

#include "Model/Driver/curl_async.h"

namespace {

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

} // namespace

CurlHttpClient::CurlHttpClient(Options options) : _options(std::move(options)) {}


QCoro::Task<HttpResponse> CurlHttpClient::post(QString url, QByteArray body, QString contentType)
{
    if (!_connection)
        _connection = std::make_shared<Connection>();
    // A second request while one is under way (the exit flush) gets a connection of its own.
    const std::shared_ptr<Connection> connection =
        _connection->busy ? std::make_shared<Connection>() : _connection;
    if (!connection->handle)
        connection->handle = curl_easy_init();
    if (!connection->handle)
        co_return HttpResponse{0, QStringLiteral("cannot create an HTTP handle")};

    CURL* h = connection->handle;
    const QByteArray urlBytes = url.toUtf8();
    HeaderList headers;
    headers.list = curl_slist_append(nullptr, ("content-type: " + contentType.toUtf8()).constData());
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, _options.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, _options.requestTimeoutMs);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caPath = _options.caBundlePath.toLocal8Bit();
    if (!caPath.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caPath.constData());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    connection->busy = true;
    const CURLcode code = co_await performAsync(h);
    connection->busy = false;

    HttpResponse response;
    if (code != CURLE_OK) {
        response.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        co_return response;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    co_return response;
}

void CurlHttpClient::close()
{
    // A request in flight keeps its connection until it completes.
    _connection.reset();
}

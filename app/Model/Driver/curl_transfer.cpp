/*
 * Wraps one libcurl easy handle that is reused across transfers. prepare resets the shared
 * options, then setPostBody and caller-set options may follow. perform runs curl_easy_perform on a
 * pool thread and resumes on the caller's thread. A progress callback enforces the no-progress
 * limit by aborting, and perform turns that abort into a time-out with its own text.
 */
#include "Model/Driver/curl_transfer.h"

#include "runtime/thread_answer.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

namespace {

size_t discardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

CurlTransfer::CurlTransfer()
{
    // The function-local static runs the global init once per process. If it fails, no handle is
    // made and valid() stays false.
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (initialised)
        _handle = curl_easy_init();
}

CurlTransfer::~CurlTransfer()
{
    // libcurl may still write into the error buffer while it closes connections here.
    if (_handle)
        curl_easy_cleanup(_handle);
    curl_slist_free_all(_headers);
}

bool CurlTransfer::prepare(const Request& request)
{
    if (_busy)
        return false;
    // The old list is freed only here, because libcurl holds the set list by pointer until this
    // call replaces it.
    curl_slist_free_all(_headers);
    _headers = nullptr;
    for (const QByteArray& header : request.headers)
        _headers = curl_slist_append(_headers, header.constData());
    _body.clear();
    _errorBuffer[0] = '\0';
    const QByteArray caPath = request.caBundlePath.toLocal8Bit();

    CURL* h = _handle;
    curl_easy_setopt(h, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, _headers);
    // An empty proxy plus a "*" no-proxy list keeps proxy environment variables from taking
    // effect.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Left alone when empty: libcurl's default bundle stays in place.
    if (!caPath.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caPath.constData());
    // This default sink drops every byte. A request that wants the body sets its own write
    // function on handle() after prepare.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, _errorBuffer);
    // libcurl's own low-speed limit counts whole seconds; ours counts milliseconds. libcurl calls
    // the progress function at least once a second while nothing moves.
    _noProgress = std::chrono::milliseconds(request.noProgressMs);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, request.noProgressMs > 0 ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, request.noProgressMs > 0 ? checkProgress : nullptr);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    return true;
}

int CurlTransfer::checkProgress(void* transfer, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* self = static_cast<CurlTransfer*>(transfer);
    const auto now = std::chrono::steady_clock::now();
    // Any change in the byte total restarts the window. With a 5000 ms limit and the total stuck
    // at 1200 since t=0, calls before 5 s return 0; the first call after returns 1, and libcurl
    // aborts with CURLE_ABORTED_BY_CALLBACK.
    if (downloaded + uploaded != self->_movedBytes) {
        self->_movedBytes = downloaded + uploaded;
        self->_lastProgress = now;
        return 0;
    }
    if (now - self->_lastProgress < self->_noProgress)
        return 0;
    self->_stalled = true;
    return 1;
}

void CurlTransfer::setPostBody(QByteArray body)
{
    _body = std::move(body);
    curl_easy_setopt(_handle, CURLOPT_POST, 1L);
    // libcurl reads these bytes by pointer, hence the copy kept in _body. The explicit size lets
    // bodies containing zero bytes through whole.
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDS, _body.constData());
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_body.size()));
}

QCoro::Task<CurlTransfer::Result> CurlTransfer::perform()
{
    Result result;
    _busy = true;
    _movedBytes = 0;
    _lastProgress = std::chrono::steady_clock::now();
    _stalled = false;
    // Resumes this coroutine on the caller's thread once the transfer has ended.
    QObject resumeContext;
    auto answer = std::make_shared<ThreadAnswer<CURLcode>>(&resumeContext);
    // The worker holds the handle too, so it is never cleaned up under a running transfer.
    QThreadPool::globalInstance()->start(
        [self = shared_from_this(), answer] { answer->set(curl_easy_perform(self->_handle)); });
    const CURLcode code = co_await answer->wait();
    _busy = false;
    result.code = code;
    // Only an abort explained by our own stall flag becomes a time-out. Other failures keep
    // libcurl's code and text, and the HTTP status is read only on success.
    if (_stalled && code == CURLE_ABORTED_BY_CALLBACK) {
        result.code = CURLE_OPERATION_TIMEDOUT;
        result.error = QStringLiteral("nothing came for %1 ms").arg(_noProgress.count());
    } else if (result.code != CURLE_OK) {
        result.error = QString::fromUtf8(_errorBuffer[0] ? _errorBuffer : curl_easy_strerror(result.code));
    } else {
        curl_easy_getinfo(_handle, CURLINFO_RESPONSE_CODE, &result.status);
    }
    co_return result;
}

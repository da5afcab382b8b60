#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include <chrono>
#include <memory>

// One libcurl easy handle, reused by every transfer of its owner (it keeps the connection
// for the next one), with what libcurl reads or writes through pointers for as long as the
// handle lives: the error buffer, the request's header list and its body.
//
// Always held in a std::shared_ptr: a transfer keeps a copy until it ends, so the handle
// outlives a client that is dropped meanwhile.
class CurlTransfer : public std::enable_shared_from_this<CurlTransfer> {
public:
    // The options every transfer of ours has; libcurl copies the texts.
    struct Request {
        QByteArray url;
        QList<QByteArray> headers; // "Name: value"
        long connectTimeoutMs = 0;
        long timeoutMs = 0; // of the whole transfer; 0: none
        // The transfer ends (CURLE_OPERATION_TIMEDOUT) when no byte came or went for this long,
        // however long the whole takes; 0: never.
        long noProgressMs = 0;
        // Trusted roots besides the system's (tests); empty for the system's only. The same for
        // every transfer of one handle.
        QString caBundlePath;
    };
    struct Result {
        CURLcode code = CURLE_OK;
        long status = 0; // of the last answer; 0 without one
        QString error;   // libcurl's text when code is not CURLE_OK
    };

    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    bool valid() const { return _handle != nullptr; }
    bool busy() const { return _busy; }
    // For the options of one kind of request, set between prepare and perform.
    CURL* handle() const { return _handle; }

    // Sets the shared options: the URL and headers, direct connection (never a proxy), the
    // time-outs and the no-progress limit, no signals, standard certificate validation, GET with no body. Options a
    // caller sets on handle() stay set for later transfers, so each kind of request sets
    // all of its own every time. False, and nothing changed, while a transfer runs.
    bool prepare(const Request& request);
    // Makes the transfer a POST of these bytes, kept here until the next prepare.
    void setPostBody(QByteArray body);

    // Runs the transfer on a worker thread and resumes on the caller's thread.
    QCoro::Task<Result> perform();

private:
    // libcurl's progress function; `transfer` is the CurlTransfer.
    static int checkProgress(void* transfer, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                             curl_off_t uploaded);

    CURL* _handle = nullptr;
    curl_slist* _headers = nullptr;
    QByteArray _body;
    char _errorBuffer[CURL_ERROR_SIZE] = {};
    bool _busy = false;
    // Touched by the transfer's thread alone while it runs.
    std::chrono::milliseconds _noProgress{0};
    curl_off_t _movedBytes = 0;
    std::chrono::steady_clock::time_point _lastProgress;
    bool _stalled = false;
};

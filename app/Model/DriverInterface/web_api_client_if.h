#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <stdexcept>

// The last answer of a request (after any authentication round).
struct WebApiResponse {
    long status = 0;
    QByteArray body;
};

// The last answer of a request whose body went to a file.
struct WebApiFileResponse {
    long status = 0;
    qint64 size = 0; // of the body in the file
};

// The user name and password that the Digest answers are computed from.
struct DigestCredentials {
    QByteArray user;
    QByteArray password;
};

// No answer within the request's time-out, or, for a body that goes to a file, nothing of it for
// that long.
class WebApiTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any other failure of a request: connection, TLS, certificate pin.
class WebApiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer's body passed its bound: the transfer ended there.
class WebApiBodyTooLarge : public WebApiError {
public:
    using WebApiError::WebApiError;
};

// GET client of the projector's web interface with Digest authentication, never through a proxy.
class WebApiClientIf {
public:
    // The bound of a body held in memory: the projector's short answers, never a file.
    static constexpr qint64 kMaxBodyInMemory = 1024 * 1024;

    virtual ~WebApiClientIf() = default;

    // A fresh client (new connection, no remembered challenge); replaces an earlier one.
    virtual QCoro::Task<> init() = 0;
    // The body is held in memory, refused (WebApiBodyTooLarge) past kMaxBodyInMemory. `timeout`
    // bounds the whole request, its authentication round included.
    virtual QCoro::Task<WebApiResponse> request(QString uri, QMap<QByteArray, QByteArray> headers,
                                                std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<WebApiResponse> requestNoHeader(QString uri, std::chrono::milliseconds timeout) = 0;
    // The body goes to the file at `path` (created, or emptied when it is there) as it arrives,
    // refused (WebApiBodyTooLarge) past maxBytes. `timeout` bounds the connection and each pause:
    // the request ends (WebApiTimeout) when nothing came for that long, however long the whole
    // takes. The file holds the last answer's body whatever its status; a request that fails
    // leaves no file at `path`.
    virtual QCoro::Task<WebApiFileResponse> requestToFile(QString uri, QMap<QByteArray, QByteArray> headers,
                                                          std::chrono::milliseconds timeout, QString path,
                                                          qint64 maxBytes) = 0;
    virtual void dispose() = 0;
};

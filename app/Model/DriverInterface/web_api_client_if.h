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

// The user name and password that the Digest answers are computed from.
struct DigestCredentials {
    QByteArray user;
    QByteArray password;
};

// No answer within the request's time-out.
class WebApiTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any other failure of a request: connection, TLS, certificate pin.
class WebApiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// GET client of the projector's web interface with Digest authentication, never through a proxy.
class WebApiClientIf {
public:
    virtual ~WebApiClientIf() = default;

    // A fresh client (new connection, no remembered challenge); replaces an earlier one.
    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<WebApiResponse> request(QString uri, QMap<QByteArray, QByteArray> headers,
                                                std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<WebApiResponse> requestNoHeader(QString uri, std::chrono::milliseconds timeout) = 0;
    virtual void dispose() = 0;
};

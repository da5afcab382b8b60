#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Outcome of one HTTP request: the status, or 0 with an error text when no answer came.
struct HttpResponse {
    long status = 0;
    QString error;
};

// HTTPS POST client shared by every request of its owner, so connections are reused.
class HttpClientInterface {
public:
    virtual ~HttpClientInterface() = default;

    virtual QCoro::Task<HttpResponse> post(QString url, QByteArray body, QString contentType) = 0;
    // Lets a request in progress complete; idle connections close.
    virtual void close() = 0;
};

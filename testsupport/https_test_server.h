#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslServer>
#include <QString>

#include <functional>

// A small HTTPS/1.1 server on loopback for tests: records every request and answers each
// through a handler. Keeps connections alive, as clients reuse them.
class HttpsTestServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool neverAnswer = false;
        bool dropConnection = false;
        int delayMs = 0; // answers late, e.g. past a client's time-out
    };
    using Handler = std::function<Response(const Request&)>;

    // Port 0 picks a free one.
    HttpsTestServer(const QString& certificatePath, const QString& keyPath, Handler handler, quint16 port = 0);
    ~HttpsTestServer() override;

    quint16 port() const { return _server.serverPort(); }
    const QList<Request>& requests() const { return _requests; }
    void setHandler(Handler handler) { _handler = std::move(handler); }

private:
    void onConnection();
    void onReadyRead(QSslSocket* socket);

    QSslServer _server;
    Handler _handler;
    QList<Request> _requests;
    QMap<QSslSocket*, QByteArray> _buffers;
};

/*
 * Serves HTTPS on loopback: each accepted socket gets an input buffer that onReadyRead cuts into
 * requests, records and hands to the handler, then answers at once, late, in timed pieces through
 * sendPaced, or as a generated body that pump writes as the socket drains. Per-socket entries in
 * _buffers and _streams are dropped when the socket disconnects.
 */
#include "https_test_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// A period that no power-of-two piece of the stream lines up with.
constexpr qint64 kPatternPeriod = 251;
// Size of each write of a generated body; pump's pattern is this plus one period long, so any
// piece fits in it.
constexpr qint64 kPieceBytes = 64 * 1024;
// Written ahead of what the connection has sent, at most.
constexpr qint64 kQueuedBytes = 1024 * 1024;

} // namespace

HttpsTestServer::HttpsTestServer(const QString& certificatePath, const QString& keyPath, Handler handler, quint16 port)
    : _handler(std::move(handler))
{
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test key");
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(QSslCertificate::fromPath(certificatePath));
    config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(config);
    connect(&_server, &QSslServer::pendingConnectionAvailable, this, &HttpsTestServer::onConnection);
    // Port 0 lets the system choose; any failure throws, so a test never runs against a server
    // that is not listening.
    if (!_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen on loopback");
}

HttpsTestServer::~HttpsTestServer()
{
    // Sockets die with the server, after our members: they must not call back into us.
    for (QSslSocket* socket : _server.findChildren<QSslSocket*>())
        socket->disconnect(this);
}

void HttpsTestServer::onConnection()
{
    // Drains every pending connection, since one signal may stand for several.
    while (auto* socket = qobject_cast<QSslSocket*>(_server.nextPendingConnection())) {
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QSslSocket::bytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            _buffers.remove(socket);
            _streams.remove(socket);
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected raise no new signal, so they are
        // parsed here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HttpsTestServer::onReadyRead(QSslSocket* socket)
{
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    // Parses every complete request in the buffer, so pipelined requests are each answered; an
    // incomplete one waits for the next read.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Lines are split on LF and trimmed, which drops the CR; header lines without a colon, or
        // starting with one, are skipped, and a repeated name keeps its last value.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // For "GET / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", headerEnd is 33, the body starts
        // at 37, and the request is complete at 40 bytes; a missing or non-numeric length counts
        // as 0.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        _requests.append(request);

        const Response response = _handler(request);
        if (response.dropConnection) {
            // Aborting discards any requests still buffered behind this one.
            socket->abort();
            return;
        }
        // The request stays recorded, and later ones on the connection are still parsed.
        if (response.neverAnswer)
            continue;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
        for (const auto& [name, value] : response.headers)
            reply += name + ": " + value + "\r\n";
        const qint64 bodySize = response.generatedBodySize > 0 ? response.generatedBodySize : response.body.size();
        reply += "Content-Length: " + QByteArray::number(bodySize) + "\r\n\r\n";
        if (response.generatedBodySize > 0) {
            socket->write(reply);
            _streams[socket] = Stream{0, response.generatedBodySize};
            pump(socket);
            continue;
        }
        if (!response.pieceWaitsMs.isEmpty()) {
            socket->write(reply);
            sendPaced(socket, response.body, response.pieceWaitsMs);
            continue;
        }
        reply += response.body;
        if (response.delayMs > 0) {
            // The socket is the timer's context and the guard is checked, so a socket gone by then
            // gets nothing.
            QTimer::singleShot(response.delayMs, socket, [guard = QPointer<QSslSocket>(socket), reply] {
                if (guard)
                    guard->write(reply);
            });
            continue;
        }
        socket->write(reply);
    }
}

void HttpsTestServer::sendPaced(QSslSocket* socket, const QByteArray& body, const QList<int>& waitsMs)
{
    if (waitsMs.isEmpty())
        return;
    // Each wait sends its share of what is left, so the last piece takes the remainder: 10 bytes
    // with waits {5, 5, 5} go as 3, 3 and 4 bytes.
    const qsizetype pieceEnd = body.size() / waitsMs.size();
    // Each piece starts the wait for the next once it is out: the pauses are the waits, in order.
    QTimer::singleShot(waitsMs.first(), Qt::PreciseTimer, socket,
                       [this, guard = QPointer<QSslSocket>(socket), body, waitsMs, pieceEnd] {
                           if (!guard)
                               return;
                           guard->write(body.first(pieceEnd));
                           sendPaced(guard, body.sliced(pieceEnd), waitsMs.sliced(1));
                       });
}

char HttpsTestServer::generatedByte(qint64 offset)
{
    return static_cast<char>(offset % kPatternPeriod);
}

void HttpsTestServer::pump(QSslSocket* socket)
{
    const auto it = _streams.find(socket);
    if (it == _streams.end())
        return;
    static const QByteArray pattern = [] {
        // Starting a piece at offset % period keeps it in step with generatedByte: offset 65536
        // starts at index 25 (65536 = 261 * 251 + 25), and 64 KiB from there stays inside the
        // buffer.
        QByteArray bytes(kPieceBytes + kPatternPeriod, Qt::Uninitialized);
        for (qint64 i = 0; i < bytes.size(); ++i)
            bytes[i] = generatedByte(i);
        return bytes;
    }();
    // Stops once 1 MiB is queued, plain or encrypted; the written-bytes signals call pump again to
    // continue.
    while (it->offset < it->end && socket->bytesToWrite() + socket->encryptedBytesToWrite() < kQueuedBytes) {
        const qint64 piece = std::min(kPieceBytes, it->end - it->offset);
        socket->write(pattern.constData() + it->offset % kPatternPeriod, piece);
        it->offset += piece;
    }
    if (it->offset >= it->end)
        _streams.erase(it);
}

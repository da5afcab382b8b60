#include "Model/Driver/single_instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// How long a later start tries to reach the running instance.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kRetryIntervalMs = 20;
constexpr int kWriteTimeoutMs = 2000;
// A later start's arguments are small; anything larger is not one of ours.
constexpr qint64 kMaxMessageBytes = 1 << 20;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject* parent) : QObject(parent) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // The socket goes before the lock: once the lock is free a new instance may serve the
    // same name, and closing ours then would remove its socket.
    delete _server;
}

QByteArray SingleInstanceGuard::encodeArguments(const QStringList& arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstanceGuard::decodeArguments(const QByteArray& message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

QString SingleInstanceGuard::serverName(const QString& name)
{
#if defined(Q_OS_WIN)
    return name;
#else
    // A bare name would be a socket in /tmp, shared by every user of the machine.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(name);
#endif
}

QString SingleInstanceGuard::lockFilePath(const QString& name)
{
#if defined(Q_OS_WIN)
    const QString folder = QDir::tempPath();
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    return QDir(folder).filePath(name + QStringLiteral(".lock"));
}

bool SingleInstanceGuard::ensureSingleInstance(const QStringList& arguments, const QString& name,
                                               LaterStartCallback onLaterStart)
{
    const QString server = serverName(name);
    _lock = std::make_unique<QLockFile>(lockFilePath(name));
    // Held for the whole run: only a lock whose process has gone is stale.
    _lock->setStaleLockTime(0);
    if (!_lock->tryLock(0)) {
        if (_lock->error() == QLockFile::LockFailedError) {
            // Another instance runs, or is starting and about to serve the socket.
            if (!handOver(server, arguments))
                _logger.error("The running instance could not be reached; this start ends");
            return false;
        }
        // Without a lock only an answering instance can tell that this start is a later one.
        _logger.error("Single-instance lock unavailable: " + lockFilePath(name).toStdString());
        if (handOver(server, arguments))
            return false;
    }
    _onLaterStart = std::move(onLaterStart);
    return serve(server);
}

bool SingleInstanceGuard::handOver(const QString& server, const QStringList& arguments)
{
    QDeadlineTimer deadline(kConnectTimeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(server);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        // The first instance may hold the lock and not serve yet; a refused or missing socket
        // answers at once, so try again until the second is over.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryIntervalMs);
    }
    socket.write(encodeArguments(arguments));
    socket.flush();
    if (!socket.waitForBytesWritten(kWriteTimeoutMs) && socket.bytesToWrite() > 0)
        _logger.error("Failed to hand the arguments to the running instance");
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    return true;
}

bool SingleInstanceGuard::serve(const QString& server)
{
    // The lock is ours: a socket file left by a crashed instance must not block this start.
    QLocalServer::removeServer(server);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(server)) {
        _logger.error("Pipe create failed: " + _server->errorString().toStdString());
        return true;
    }
    connect(_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptConnections);
    return true;
}

void SingleInstanceGuard::acceptConnections()
{
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        socket->setParent(this);
        auto message = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, message] {
            message->append(socket->readAll());
            if (message->size() > kMaxMessageBytes) {
                _logger.error("Later start message too large; dropped");
                message->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, [this, socket, message] {
            message->append(socket->readAll());
            socket->deleteLater();
            if (message->isEmpty())
                return;
            const auto arguments = decodeArguments(*message);
            if (!arguments) {
                _logger.error("Later start message is not an argument list; ignored");
                return;
            }
            if (_onLaterStart)
                _onLaterStart(*arguments);
        });
    }
}

#include "Model/Driver/single_instance_guard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
// A later start's arguments are small; anything larger is not one of ours.
constexpr qint64 kMaxMessageBytes = 1 << 20;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject* parent) : QObject(parent) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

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

bool SingleInstanceGuard::ensureSingleInstance(const QStringList& arguments, const QString& name,
                                               LaterStartCallback onLaterStart)
{
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(encodeArguments(arguments));
            socket.flush();
            if (!socket.waitForBytesWritten(kWriteTimeoutMs) && socket.bytesToWrite() > 0)
                _logger.error("Failed to hand the arguments to the running instance");
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(kWriteTimeoutMs);
            return false;
        }
    }

    // Nobody answered: a socket file left by a crashed instance must not block this start.
    QLocalServer::removeServer(name);
    _onLaterStart = std::move(onLaterStart);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(name)) {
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

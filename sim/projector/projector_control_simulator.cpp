#include "projector_control_simulator.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

ProjectorControlSimulator::ProjectorControlSimulator(QString serialNumber, quint16 port)
    : _serialNumber(std::move(serialNumber))
{
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
    _server.listen(QHostAddress::LocalHost, port);
}

QByteArray ProjectorControlSimulator::reply(const QString& serialNumber, char status)
{
    QByteArray frame("QDR/PL.net");
    frame.append(QByteArray::fromHex("20020000"));
    frame.append(status);
    frame.append(QByteArray::fromHex("010601"));
    QByteArray info = serialNumber.toUtf8();
    info.resize(std::max<qsizetype>(16, info.size()), '\0');
    frame.append(info);
    return frame;
}

ProjectorControlSimulator::~ProjectorControlSimulator()
{
    for (const int fd : _heldOpen)
        ::close(fd);
}

void ProjectorControlSimulator::serve(QTcpSocket* socket)
{
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Answered as soon as the whole frame is in: the socket closes itself once the client
    // ends its sending, so the answer cannot wait for that.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        if (request->size() >= kRequestSize)
            return;
        request->append(socket->readAll());
        if (request->size() < kRequestSize)
            return;
        _requests.append(*request);
        const QByteArray answer = reply(_serialNumber, _fault == Fault::garbled ? 0x41 : 0x20);
        switch (_fault) {
        case Fault::noAnswer:
            // A second handle keeps the connection open after the socket object closes.
            _heldOpen.append(::dup(static_cast<int>(socket->socketDescriptor())));
            return;
        case Fault::shortReply: socket->write(answer.left(10)); break;
        case Fault::split: {
            socket->write(answer.left(12));
            socket->flush();
            // The rest goes later through a handle of our own, which the socket object's
            // closing does not end.
            const int fd = ::dup(static_cast<int>(socket->socketDescriptor()));
            QTimer::singleShot(50, this, [fd, rest = answer.mid(12)] {
                if (::write(fd, rest.constData(), static_cast<size_t>(rest.size())) < 0)
                    qWarning("split reply: write failed");
                ::shutdown(fd, SHUT_RDWR);
                ::close(fd);
            });
            return;
        }
        case Fault::none:
        case Fault::garbled: socket->write(answer); break;
        }
        socket->flush();
        socket->disconnectFromHost();
    });
}

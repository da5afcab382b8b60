#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>

// One TCP connection as a sequence of events: received chunks in arrival order, then an
// error or the peer's end of the stream.
class TcpClientDriverInterface {
public:
    struct Event {
        enum class Kind { data, error, end, timeout };
        Kind kind = Kind::end;
        QByteArray data;
        QString error;
    };

    virtual ~TcpClientDriverInterface() = default;

    // Throws std::runtime_error when the connection cannot be made within the time.
    virtual QCoro::Task<> connectToHost(QString host, quint16 port, std::chrono::milliseconds timeout) = 0;
    // Writes all bytes, then closes the sending direction; throws when either fails.
    virtual QCoro::Task<> writeAndCloseSending(QByteArray bytes) = 0;
    // The next event; timeout when none came within the time.
    virtual QCoro::Task<Event> nextEvent(std::chrono::milliseconds timeout) = 0;
};

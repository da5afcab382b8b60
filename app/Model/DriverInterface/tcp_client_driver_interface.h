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

    // False when the connection cannot be made within the time; errorString() says why.
    virtual QCoro::Task<bool> connectToHost(const QString& host, quint16 port, std::chrono::milliseconds timeout) = 0;
    // Writes all bytes, then closes the sending direction; false when either fails.
    virtual QCoro::Task<bool> writeAndCloseSending(const QByteArray& bytes) = 0;
    virtual QString errorString() const = 0;
    // The next event; timeout when none came within the time.
    virtual QCoro::Task<Event> nextEvent(std::chrono::milliseconds timeout) = 0;
};

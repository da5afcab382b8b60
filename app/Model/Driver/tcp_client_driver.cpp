/*
 * Turns a QTcpSocket's signals into a queue of data, end and error events, which a coroutine takes
 * one at a time with a time-out. Queueing starts only once connectToHost succeeds.
 * writeAndCloseSending sends every byte and then shuts only the sending direction, so the answer
 * can still be read. queue and nextEvent share _events, and the eventQueued signal wakes a
 * nextEvent that is waiting.
 */
#include "Model/Driver/tcp_client_driver.h"

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QTimer>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

TcpClientDriver::TcpClientDriver()
{
    connect(&_socket, &QTcpSocket::readyRead, this, [this] {
        if (_listening)
            queue(Event{Event::Kind::data, _socket.readAll(), {}});
    });
    // One closing can raise both errorOccurred and disconnected; queue keeps only the first end or
    // error.
    connect(&_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (!_listening)
            return;
        // The peer closing its side is the end of the stream, not a failure.
        if (error == QAbstractSocket::RemoteHostClosedError)
            queue(Event{Event::Kind::end, {}, {}});
        else
            queue(Event{Event::Kind::error, {}, _socket.errorString()});
    });
    connect(&_socket, &QTcpSocket::disconnected, this, [this] {
        if (_listening)
            queue(Event{Event::Kind::end, {}, {}});
    });
}

TcpClientDriver::~TcpClientDriver()
{
    // The socket reports its closing while it goes; nothing is queued any more by then.
    disconnect(&_socket, nullptr, this, nullptr);
    _socket.abort();
}

// Before an end or error, unread bytes are queued as data so nothing is lost behind the end. The
// recursion goes one level deep because the inner event is data. Example: with data then end
// queued, a later error is dropped, but later data is still appended.
void TcpClientDriver::queue(Event event)
{
    // Bytes that arrived with the end are delivered before it.
    if (event.kind != Event::Kind::data && _socket.bytesAvailable() > 0)
        queue(Event{Event::Kind::data, _socket.readAll(), {}});
    // One end or error is enough; later ones say nothing new.
    if (!_events.empty() && _events.back().kind != Event::Kind::data && event.kind != Event::Kind::data)
        return;
    _events.push_back(std::move(event));
    emit eventQueued();
}

// On failure the socket is aborted and _errorString names host and port, as in "Cannot connect to
// host:port: " followed by the socket's reason.
QCoro::Task<bool> TcpClientDriver::connectToHost(const QString& host, quint16 port, std::chrono::milliseconds timeout)
{
    _socket.connectToHost(host, port);
    const bool connected = co_await qCoro(_socket).waitForConnected(timeout);
    if (!connected) {
        _errorString = "Cannot connect to " + host + ":" + QString::number(port) + ": " + _socket.errorString();
        _socket.abort();
        co_return false;
    }
    // Only from here on do the socket's signals reach the queue.
    _listening = true;
    co_return true;
}

QCoro::Task<bool> TcpClientDriver::writeAndCloseSending(const QByteArray& bytes)
{
    // write only buffers the bytes; a short count is a failure before anything is waited for.
    if (_socket.write(bytes) != bytes.size()) {
        _errorString = "Write failed: " + _socket.errorString();
        co_return false;
    }
    // Drains Qt's buffer in waits of up to five seconds each. A wait that times out or writes
    // nothing fails the whole call.
    while (_socket.bytesToWrite() > 0) {
        const auto written = co_await qCoro(_socket).waitForBytesWritten(std::chrono::seconds(5));
        if (!written || *written <= 0) {
            _errorString = "Write failed: " + _socket.errorString();
            co_return false;
        }
    }
#ifdef _WIN32
    // shutdown acts on the system socket, which holds only what Qt has already passed down; that
    // is why the buffer is drained first. The peer then sees the end of the stream while this side
    // keeps reading.
    const int closed = ::shutdown(static_cast<SOCKET>(_socket.socketDescriptor()), SD_SEND);
#else
    const int closed = ::shutdown(static_cast<int>(_socket.socketDescriptor()), SHUT_WR);
#endif
    if (closed != 0) {
        _errorString = QStringLiteral("Closing the sending direction failed");
        co_return false;
    }
    co_return true;
}

QCoro::Task<TcpClientDriverInterface::Event> TcpClientDriver::nextEvent(std::chrono::milliseconds timeout)
{
    // An event already queued is returned at once, without starting the timer.
    if (_events.empty()) {
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        // The time-out emits eventQueued itself, so the wait below wakes up and sees timedOut. The
        // reference capture holds because the timer and its connection end with this frame.
        connect(&timer, &QTimer::timeout, this, [this, &timedOut] {
            timedOut = true;
            emit eventQueued();
        });
        timer.start(timeout);
        while (_events.empty() && !timedOut)
            co_await qCoro(this, &TcpClientDriver::eventQueued);
        // If an event arrived in the same turn as the time-out, the event wins over the timeout
        // result.
        if (_events.empty())
            co_return Event{Event::Kind::timeout, {}, {}};
    }
    Event event = std::move(_events.front());
    _events.pop_front();
    co_return event;
}

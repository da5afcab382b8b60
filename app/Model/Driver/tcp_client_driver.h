/*
 * Declares the TCP client driver. It is a QObject so that its eventQueued signal can be awaited.
 * It owns its socket by value, together with the event queue, the flag that gates queueing and the
 * text of the last failure.
 */
#pragma once

#include "Model/DriverInterface/tcp_client_driver_interface.h"

#include <QObject>
#include <QTcpSocket>

#include <deque>

class TcpClientDriver : public QObject, public TcpClientDriverInterface {
    Q_OBJECT
public:
    TcpClientDriver();
    ~TcpClientDriver() override;

    QCoro::Task<bool> connectToHost(const QString& host, quint16 port, std::chrono::milliseconds timeout) override;
    QCoro::Task<bool> writeAndCloseSending(const QByteArray& bytes) override;
    /* Only connectToHost and writeAndCloseSending set this text, and no success clears it; it
       describes the latest failure. */
    QString errorString() const override { return _errorString; }
    QCoro::Task<Event> nextEvent(std::chrono::milliseconds timeout) override;

signals:
    void eventQueued();

private:
    void queue(Event event);

    QTcpSocket _socket;
    std::deque<Event> _events;
    /* False until a connection succeeds; while false, socket signals queue nothing. */
    bool _listening = false;
    QString _errorString;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A projector's control port on loopback: answers the model request ("QDR/PL.net") with the
// projector's serial number and then closes, or meets it with a scripted fault.
class ProjectorControlSimulator : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestSize = 34;

    enum class Fault {
        none,
        noAnswer,   // reads the request and stays silent with the connection open
        shortReply, // answers only the first 10 bytes of the reply
        garbled,    // answers with the status byte 0x41
        split,      // answers in two chunks, 50 ms apart
    };

    // Port 0: any free one.
    explicit ProjectorControlSimulator(QString serialNumber, quint16 port = 0);
    ~ProjectorControlSimulator() override;

    quint16 port() const { return _server.serverPort(); }
    void setFault(Fault fault) { _fault = fault; }
    // Stops listening, so connections are refused.
    void refuseConnections() { _server.close(); }
    // Each request as received.
    const QList<QByteArray>& requests() const { return _requests; }

    // The successful reply to the model request for a serial number.
    static QByteArray reply(const QString& serialNumber, char status = 0x20);

private:
    void serve(class QTcpSocket* socket);

    QString _serialNumber;
    Fault _fault = Fault::none;
    QTcpServer _server;
    QList<QByteArray> _requests;
    QList<int> _heldOpen;
};

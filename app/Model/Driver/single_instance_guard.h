#pragma once

#include "Utility/logger.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;

// Keeps the application to one instance per user. A later start hands its arguments to
// the running instance over a local socket of the instance name (on Windows the named
// pipe \\.\pipe\<name>) as one JSON array of strings.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    using LaterStartCallback = std::function<void(const QStringList& arguments)>;

    explicit SingleInstanceGuard(QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the first instance: it then serves the socket and calls
    // onLaterStart on the event loop with each later start's arguments. False when another
    // instance runs: the arguments have been handed to it and this process should end.
    bool ensureSingleInstance(const QStringList& arguments, const QString& name, LaterStartCallback onLaterStart);

    static QByteArray encodeArguments(const QStringList& arguments);
    // None for anything but a JSON array of strings.
    static std::optional<QStringList> decodeArguments(const QByteArray& message);

private:
    void acceptConnections();

    QLocalServer* _server = nullptr;
    LaterStartCallback _onLaterStart;
    Logger _logger {"SingleInstanceGuard"};
};

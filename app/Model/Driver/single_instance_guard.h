#pragma once

#include "Utility/logger.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

// Keeps the application to one instance per user. The first instance holds a lock file for
// its whole run, so two starts at the same moment cannot both become the first. A later
// start hands its arguments to the running instance over a local socket of the instance
// name (on Windows the named pipe \\.\pipe\<name>; elsewhere a socket in the user's
// runtime folder) as one JSON array of strings.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    using LaterStartCallback = std::function<void(const QStringList& arguments)>;

    explicit SingleInstanceGuard(QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the first instance: it then serves the socket and calls
    // onLaterStart on the event loop with each later start's arguments. False when another
    // instance runs: the arguments have been handed to it, or it could not be reached within
    // a second, and this process should end either way.
    bool ensureSingleInstance(const QStringList& arguments, const QString& name, LaterStartCallback onLaterStart);

    // Where the socket and the lock of an instance name live.
    static QString serverName(const QString& name);
    static QString lockFilePath(const QString& name);

    static QByteArray encodeArguments(const QStringList& arguments);
    // None for anything but a JSON array of strings.
    static std::optional<QStringList> decodeArguments(const QByteArray& message);

private:
    bool handOver(const QString& server, const QStringList& arguments);
    bool serve(const QString& server);
    void acceptConnections();

    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
    LaterStartCallback _onLaterStart;
    Logger _logger{"SingleInstanceGuard"};
};

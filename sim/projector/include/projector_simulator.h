#pragma once

#include "https_test_server.h"
#include "projector_digest_check.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

// A projector's whiteboard web interface on loopback: a queue of whiteboard files served
// through CHECKTWX, the file path and DELETETWX behind Digest authentication, with scripted
// faults and a log of every request and its answer.
class ProjectorSimulator {
public:
    static constexpr const char* kCheckPath = "/api/app/internal?cmd=CHECKTWX";
    static constexpr const char* kFilePath = "/api/app/internal/qomb?internal.twx2";
    static constexpr const char* kDeletePath = "/api/app/internal?cmd=DELETETWX";

    enum class Command { check, fetch, remove, other };
    enum class Fault {
        errorStatus,    // 500
        unexpectedBody, // check answers "01\n", fetch an empty body
        slow,           // answers after slowMs (the command still takes effect)
        unauthorized,   // 401 with a fresh challenge whatever the credentials
        dropConnection, // closes the connection without an answer
    };

    struct Options {
        QString certificate;
        QString key;
        QByteArray user = "ZELVOINTAPP";
        QByteArray password = "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue";
        QByteArray realm = "projector";
        QByteArray algorithm = "SHA-256"; // MD5, MD5-sess, SHA-256 or SHA-256-sess
        int slowMs = 6000;
        quint16 port = 0; // 0: any free port
    };

    struct LogEntry {
        Command command;
        HttpsTestServer::Request request;
        int status = 0; // 0: no answer (dropped)
    };
    using LogListener = std::function<void(const LogEntry&)>;

    explicit ProjectorSimulator(Options options);

    quint16 port() const { return _server.port(); }
    void enqueueFile(QByteArray file) { _files.push_back(std::move(file)); }
    std::size_t waitingFiles() const { return _files.size(); }
    // The next `times` authenticated requests of this command meet the fault.
    void addFault(Command command, Fault fault, int times = 1);
    const QList<LogEntry>& log() const { return _log; }
    void setLogListener(LogListener listener) { _listener = std::move(listener); }

    static const char* commandName(Command command);

private:
    HttpsTestServer::Response answer(const HttpsTestServer::Request& request);
    HttpsTestServer::Response serve(Command command);

    Options _options;
    ProjectorDigestCheck _digest;
    std::deque<QByteArray> _files;
    std::deque<std::pair<Command, Fault>> _faults;
    QList<LogEntry> _log;
    LogListener _listener;
    HttpsTestServer _server;
};

/*
 * Answers the test HTTPS server's requests as a projector would. answer maps the target to a
 * command, looks for the first queued fault for that command and checks Digest authorization. It
 * then picks one outcome in a fixed priority and logs it. Only the normal path goes through serve,
 * which reads or changes the file queue.
 */
#include "projector_simulator.h"

namespace {

// Matches the whole target exactly, including its query string.
ProjectorSimulator::Command commandOf(const QByteArray& target)
{
    if (target == ProjectorSimulator::kCheckPath)
        return ProjectorSimulator::Command::check;
    if (target == ProjectorSimulator::kFilePath)
        return ProjectorSimulator::Command::fetch;
    if (target == ProjectorSimulator::kDeletePath)
        return ProjectorSimulator::Command::remove;
    return ProjectorSimulator::Command::other;
}

} // namespace

// Members are built in declaration order, and _server comes last, so _digest exists before the
// server can call answer.
ProjectorSimulator::ProjectorSimulator(Options options)
    : _options(std::move(options)),
      _digest(_options.realm, _options.algorithm, _options.user, _options.password),
      _server(
          _options.certificate, _options.key, [this](const HttpsTestServer::Request& r) { return answer(r); },
          _options.port)
{
}

const char* ProjectorSimulator::commandName(Command command)
{
    switch (command) {
    case Command::check: return "CHECKTWX";
    case Command::fetch: return "FETCH";
    case Command::remove: return "DELETETWX";
    case Command::other: return "OTHER";
    }
    return "";
}

void ProjectorSimulator::addFault(Command command, Fault fault, int times)
{
    for (int i = 0; i < times; ++i)
        _faults.emplace_back(command, fault);
}

// Only the first queued fault for this command applies. Faults queued for other commands keep
// their place.
HttpsTestServer::Response ProjectorSimulator::answer(const HttpsTestServer::Request& request)
{
    const Command command = commandOf(request.target);
    std::optional<Fault> fault;
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        if (it->first == command) {
            fault = it->second;
            break;
        }
    }
    // Only GET can be authorized. Any other method always gets a 401.
    const bool authorized = request.method == "GET" &&
                            _digest.accepts(request.headers.value("authorization"), request.method, request.target);

    HttpsTestServer::Response response;
    // Authorization is checked first, so no fault other than unauthorized shows before a valid
    // answer. An unknown target gets a 404 even when a fault is queued.
    if (!authorized || fault == Fault::unauthorized) {
        response.status = 401;
        response.headers.append({"WWW-Authenticate", _digest.challenge()});
    } else if (command == Command::other) {
        response.status = 404;
    } else if (fault == Fault::errorStatus) {
        response.status = 500;
    } else if (fault == Fault::dropConnection) {
        response.dropConnection = true;
    } else if (fault == Fault::hugeBody && command == Command::fetch) {
        response.generatedBodySize = _options.hugeBodyBytes;
    } else if (fault == Fault::unexpectedBody) {
        response.body = command == Command::check ? QByteArray("01\n") : QByteArray();
    } else {
        // A slow fault still runs serve, so the queue changes even though the answer is delayed.
        response = serve(command);
        if (fault == Fault::slow)
            response.delayMs = _options.slowMs;
        if (fault == Fault::throttled && command == Command::fetch)
            response.pieceWaitsMs = QList<int>(_options.throttlePieces, _options.throttleGapMs);
        if (fault == Fault::stalled && command == Command::fetch)
            response.pieceWaitsMs = {0, _options.stallMs};
    }
    // A fault is used up by the request that met it after authentication (or by its 401).
    if (fault && (authorized || fault == Fault::unauthorized)) {
        for (auto it = _faults.begin(); it != _faults.end(); ++it) {
            if (it->first == command) {
                _faults.erase(it);
                break;
            }
        }
    }
    // Logged as status 0 when the connection is dropped.
    _log.append({command, request, response.dropConnection ? 0 : response.status});
    if (_listener)
        _listener(_log.last());
    return response;
}

// check reports "01" while any file waits. fetch leaves the front file in place, so only remove
// takes it off the queue.
HttpsTestServer::Response ProjectorSimulator::serve(Command command)
{
    HttpsTestServer::Response response;
    switch (command) {
    case Command::check: response.body = _files.empty() ? "00" : "01"; break;
    case Command::fetch:
        if (!_files.empty()) {
            response.body = _files.front().bytes;
            response.generatedBodySize = _files.front().generatedSize;
        }
        break;
    case Command::remove:
        if (!_files.empty())
            _files.pop_front();
        break;
    case Command::other: response.status = 404; break;
    }
    return response;
}

#pragma once

#include "worker/parent/worker_error_lines.h"
#include "worker/parent/worker_limits.h"
#include "worker/parent/worker_pipes.h"
#include "worker/parent/worker_watchdog.h"
#include "worker/protocol/worker_frames.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

template <typename T>
class ThreadAnswer;

// The worker ended, or was ended, before it answered; the message says why.
class WorkerEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One run of the worker program, started with the kernel's limits set, on pipes of its own: the
// worker inherits no other descriptor of the parent but the spool, not even the application's
// error output. Its output is read as far as the frame under way needs, and no further until
// that frame is taken, so a worker that writes without pause fills its pipe, not the parent's
// memory. Its error output is read as it comes into the converter's log, within the bounds of
// WorkerErrorLines. From its start until it is ended, a watchdog holds it within its resident
// bound and the CPU budget of the last wait, which runs on between waits (WorkerWatchdog);
// waiting for a frame, the parent also watches whether its CPU time still moves, and the wall
// clock.
class WorkerProcess {
public:
    // Starts the program with the asset folder in its environment, and with `spool` (a
    // descriptor that reads the parent's spool) when given; the worker's first frame says
    // whether its library is up.
    WorkerProcess(const QString& program, const QString& assetFolder, const WorkerLimits& limits,
                  std::optional<int> spool = std::nullopt);
    // Ends the worker at once (SIGKILL, and its reap within the limits' wait, or later on the
    // event loop); a wait in flight ends with ConverterClosedError.
    ~WorkerProcess();

    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Bytes to the worker, written as they are: a large buffer is shared, not copied. What the
    // pipe does not take at once is written as it drains, on the event loop.
    void send(const QByteArray& bytes);
    // The worker's next frame, within `cpu` of CPU time from now, a budget that runs on until
    // the next wait. Throws WorkerEnded when the worker ends, breaks the protocol, passes its
    // resident bound or the CPU time, makes no progress for the limits' stall or takes longer
    // than their wall time; the worker is ended then.
    QCoro::Task<WorkerFrame> next(std::chrono::milliseconds cpu);

    qint64 pid() const { return _pid; }
    // The worker reads files from the parent's spool.
    bool readsSpool() const { return _readsSpool; }
    // The worker is known to have ended (it died, or was ended) while nothing waited on it.
    bool ended();
    // Why the worker was ended, when it broke a bound (its resident memory, the CPU time, its
    // main thread ended): the file it held then is to blame.
    std::optional<std::string> brokenBound() const;
    // The worker's peak resident memory (VmHWM) in KiB, as seen last while it ran.
    qint64 peakResidentKiB();
    // The CPU time the worker has used, as its watchdog reads it; once it is ended, as the
    // watchdog saw it last.
    std::chrono::milliseconds cpuUsed();
    // Bytes of the worker's output that the parent holds (the frame under way).
    qint64 heldOutputBytes() const { return _reader.heldBytes(); }

private:
    struct Outcome {
        std::optional<WorkerFrame> frame;
        std::string ended;
    };

    // Reads what the worker wrote, up to the end of the frame under way; false once that broke
    // the protocol. Reading stops while a whole frame waits to be taken.
    bool takeOutput();
    void readOutput();
    // Whether a frame taken now is an answer: false once the worker's peak memory, looked at as
    // the frame is taken, ended it.
    bool answersWithinMemory();
    void writeInput();
    // Reads the error output into the log, up to this second's bytes; reading then pauses until
    // the next second, and the worker's pipe fills meanwhile.
    void readErrors();
    // Ends a worker whose CPU time stands still for the stall limit while a wait is on.
    void watch();
    void finished(int exitCode, QProcess::ExitStatus status);
    // Ends the worker, for the bound the watchdog ended it for, if it did, else for `reason`.
    void end(const std::string& reason);
    void answer(Outcome outcome);
    void kill();
    // Stops the watchdog, keeping what it saw last.
    void stopWatchdog();

    const WorkerLimits _limits;
    WorkerFrameReader _reader;
    std::string _endedBecause; // why the worker ended; empty while it runs
    bool _brokeBound = false;
    const bool _readsSpool;
    qint64 _pid = 0;
    qint64 _peakKiB = 0;
    QObject _context;
    std::optional<WorkerPipes> _pipes;
    std::unique_ptr<QSocketNotifier> _output;    // the worker's output can be read
    std::unique_ptr<QSocketNotifier> _input;     // the worker's input takes more
    std::unique_ptr<QSocketNotifier> _errors;    // the worker's error output can be read
    QTimer _errorsPaused;                        // reading the error output resumes as it times out
    std::optional<WorkerErrorLines> _errorLines; // until the error output ends
    std::deque<QByteArray> _unwritten;           // what the worker's input has not taken yet
    qsizetype _frontWritten = 0;
    bool _outputEnded = false;
    std::unique_ptr<QProcess> _process = std::make_unique<QProcess>();
    QTimer _wallLimit;
    QTimer _watch;
    std::unique_ptr<WorkerWatchdog> _watchdog; // from the start until the worker is ended
    std::chrono::milliseconds _cpuUsed{0};     // as the watchdog saw it last
    std::chrono::milliseconds _cpuSeen{0};     // its CPU time when the watch saw it progress last
    std::chrono::milliseconds _stalled{0};     // how long the watch has seen it stand still
    QElapsedTimer _sinceLook;
    // Kept until the waiting coroutine has resumed, so that closing can still end its wait.
    std::shared_ptr<ThreadAnswer<Outcome>> _waiting;
    bool _answered = false;
    bool _killed = false;
};

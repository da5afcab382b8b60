#include "worker/worker_process.h"

#include "runtime/thread_answer.h"
#include "twx_conv/exceptions.h"

#include <QFile>
#include <QProcessEnvironment>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kMemoryWatchPeriod{10};

// The worker's resident and peak resident memory in KiB, from /proc; zero once it is gone.
std::pair<qint64, qint64> residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    qint64 resident = 0;
    qint64 peak = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            resident = line.mid(6).trimmed().split(' ').front().toLongLong();
        else if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return {resident, peak};
}

} // namespace

WorkerProcess::WorkerProcess(const QString& program, const QString& assetFolder, const WorkerLimits& limits,
                             std::optional<int> spool)
    : _limits(limits), _readsSpool(spool.has_value())
{
    // Built from nothing: the parent's variables (home, paths, tokens, preloads) are none of the
    // worker's business. Besides its assets it keeps what the log shows, how a sanitizer build
    // reports, and the test worker's misbehaviour, which the shipped worker never reads.
    const QProcessEnvironment parentEnvironment = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const char* kept :
         {"QT_LOGGING_RULES", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TWX_CONV_TEST_WORKER"}) {
        const QString name = QString::fromLatin1(kept);
        if (parentEnvironment.contains(name))
            environment.insert(name, parentEnvironment.value(name));
    }
    environment.insert(QStringLiteral("ZT_ASSET_DIR"), assetFolder);
    _process->setProcessEnvironment(environment);
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process->setChildProcessModifier([limits, spool] {
        applyWorkerLimits(limits);
        // The spool's descriptor alone outlives the exec; it only reads.
        if (spool)
            ::fcntl(*spool, F_SETFD, 0);
        // Files and the presentation cross in a few large writes rather than many of 64 KiB,
        // each a turn of both event loops. A pipe that stays small only costs time.
        for (const int end : {STDIN_FILENO, STDOUT_FILENO})
            ::fcntl(end, F_SETPIPE_SZ, 1 << 20);
    });
    // Never early: a wait charged to the presentation takes at least its deadline.
    _deadline.setTimerType(Qt::PreciseTimer);
    _deadline.setSingleShot(true);
    _memoryWatch.setInterval(kMemoryWatchPeriod);
    QObject::connect(_process.get(), &QProcess::readyReadStandardOutput, &_context, [this] { readOutput(); });
    QObject::connect(_process.get(), &QProcess::finished, &_context,
                     [this](int exitCode, QProcess::ExitStatus status) { finished(exitCode, status); });
    QObject::connect(_process.get(), &QProcess::errorOccurred, &_context, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end("could not be started (" + _process->errorString().toStdString() + ")");
    });
    QObject::connect(&_deadline, &QTimer::timeout, &_context,
                     [this] { end("took longer than " + std::to_string(_deadline.interval()) + " ms"); });
    QObject::connect(&_memoryWatch, &QTimer::timeout, &_context, [this] { watchMemory(); });
    QStringList arguments;
    if (spool)
        arguments << QStringLiteral("--spool=%1").arg(*spool);
    _process->start(program, arguments, QIODevice::ReadWrite | QIODevice::Unbuffered);
    _pid = _process->processId();
}

WorkerProcess::~WorkerProcess()
{
    QObject::disconnect(_process.get(), nullptr, &_context, nullptr);
    kill();
    if (_process->state() != QProcess::NotRunning) {
        // Still held by the kernel: reaped when it goes, which the event loop hears of.
        QProcess* const killed = _process.release();
        QObject::connect(killed, &QProcess::finished, killed, &QObject::deleteLater);
    }
    if (const auto waiting = std::exchange(_waiting, {}))
        waiting->abandon(std::make_exception_ptr(ConverterClosedError()));
}

void WorkerProcess::kill()
{
    if (_killed || _process->state() == QProcess::NotRunning)
        return;
    _killed = true;
    if (_pid > 0)
        _peakKiB = std::max(_peakKiB, residentKiB(_pid).second);
    // No grace: a hostile file gets no chance to run on. A killed worker is nearly always reaped
    // within the wait; one the kernel holds longer is not waited for.
    _process->kill();
    _process->waitForFinished(static_cast<int>(_limits.reap.count()));
}

qint64 WorkerProcess::peakResidentKiB()
{
    if (_process->state() != QProcess::NotRunning)
        _peakKiB = std::max(_peakKiB, residentKiB(_pid).second);
    return _peakKiB;
}

void WorkerProcess::send(const QByteArray& bytes)
{
    // QIODevice keeps a large QByteArray written whole as it is, shared, until the pipe takes it.
    if (_endedBecause.empty())
        _process->write(bytes);
}

QCoro::Task<WorkerFrame> WorkerProcess::next(std::chrono::milliseconds deadline)
{
    // What came while nobody waited is still in the process's buffer.
    takeOutput();
    if (std::optional<WorkerFrame> frame = _reader.next())
        co_return std::move(*frame);
    if (!_endedBecause.empty())
        throw WorkerEnded(_endedBecause);
    const auto waiting = std::make_shared<ThreadAnswer<Outcome>>(&_context);
    _waiting = waiting;
    _answered = false;
    _deadline.start(std::max(deadline, std::chrono::milliseconds(1)));
    if (_limits.residentBytes > 0)
        _memoryWatch.start();
    // Closing resumes this wait with ConverterClosedError; nothing of this object is used then.
    Outcome outcome = co_await waiting->wait();
    _waiting.reset();
    if (!outcome.frame)
        throw WorkerEnded(outcome.ended);
    co_return std::move(*outcome.frame);
}

void WorkerProcess::answer(Outcome outcome)
{
    if (!_waiting || _answered)
        return;
    _answered = true;
    _deadline.stop();
    _memoryWatch.stop();
    // Kept until the waiting coroutine resumes (set resumes it later, on the event loop).
    _waiting->set(std::move(outcome));
}

bool WorkerProcess::takeOutput()
{
    try {
        // Up to the end of one frame: the frames after it wait until it is taken.
        while (_process->bytesAvailable() > 0 &&
               _reader.readFrom([this](char* into, qint64 most) { return _process->read(into, most); },
                                _process->bytesAvailable()) > 0) {
        }
    } catch (const WorkerProtocolError& e) {
        end(std::string("broke the protocol (") + e.what() + ")");
        return false;
    }
    return true;
}

void WorkerProcess::readOutput()
{
    // A frame is taken only by a wait: one that comes early (the worker's ready) waits for it.
    if (!takeOutput() || !_waiting || _answered)
        return;
    if (std::optional<WorkerFrame> frame = _reader.next())
        answer({std::move(frame), {}});
}

void WorkerProcess::watchMemory()
{
    const auto [resident, peak] = residentKiB(_pid);
    _peakKiB = std::max(_peakKiB, peak);
    if (static_cast<std::uint64_t>(resident) * 1024 > _limits.residentBytes && _endedBecause.empty()) {
        _pastResidentBound = true;
        end("used more than " + std::to_string(_limits.residentBytes / (1024 * 1024)) + " MiB of memory");
    }
}

void WorkerProcess::finished(int exitCode, QProcess::ExitStatus status)
{
    // The last frames it wrote come first.
    readOutput();
    if (status == QProcess::NormalExit) {
        end("ended (exit code " + std::to_string(exitCode) + ")");
        return;
    }
    // The exit code of a worker that a signal ended is that signal.
    switch (exitCode) {
    case SIGXCPU: end("used up its CPU time"); break;
    case SIGKILL: end("was killed"); break;
    default: end("failed (signal " + std::to_string(exitCode) + ", " + strsignal(exitCode) + ")");
    }
}

void WorkerProcess::end(const std::string& reason)
{
    if (!_endedBecause.empty())
        return;
    _endedBecause = "the converter's worker " + reason;
    QObject::disconnect(_process.get(), nullptr, &_context, nullptr);
    kill();
    answer({std::nullopt, _endedBecause});
}

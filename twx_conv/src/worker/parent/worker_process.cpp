#include "worker/parent/worker_process.h"

#include "worker/parent/killed_workers.h"
#include "runtime/thread_answer.h"
#include "twx_conv/exceptions.h"

#include <QFile>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/ioctl.h>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kWatchPeriod{10};
// The most of the time between two looks that counts towards a stall: while this event loop
// stalls, a worker may be waiting on it (its output unread), and is not to blame.
constexpr milliseconds kMostOfALook{100};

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

// The CPU time of all the worker's threads (utime and stime) from /proc; none once it is gone.
std::optional<milliseconds> cpuTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The program's name, in parentheses, may hold spaces; the fields after it do not. utime
    // and stime are the 14th and 15th fields, the 12th and 13th after the name.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // A worker that has ended (a zombie until it is reaped) is over its wait: how it ended says why.
    if (fields.size() < 13 || fields[0] == "Z")
        return std::nullopt;
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return milliseconds(ticks * 1000 / ticksPerSecond);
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
    // The protocol has pipes of its own (put on the worker's standard input and output in the
    // child): QProcess reads nothing of the worker, so nothing is read that no frame asked for.
    _process->setInputChannelMode(QProcess::ForwardedInputChannel);
    _process->setProcessChannelMode(QProcess::ForwardedChannels);
    _pipes = WorkerPipes::open();
    if (_pipes) {
        _process->setChildProcessModifier(
            [limits, spool, input = _pipes->workerInput.get(), output = _pipes->workerOutput.get()] {
                applyWorkerLimits(limits);
                // The spool's descriptor alone outlives the exec besides the standard ones; it only reads.
                putWorkerEnds(input, output, spool.value_or(-1));
            });
        _output = std::make_unique<QSocketNotifier>(_pipes->fromWorker.get(), QSocketNotifier::Read);
        _input = std::make_unique<QSocketNotifier>(_pipes->toWorker.get(), QSocketNotifier::Write);
        _input->setEnabled(false);
        QObject::connect(_output.get(), &QSocketNotifier::activated, &_context, [this] { readOutput(); });
        QObject::connect(_input.get(), &QSocketNotifier::activated, &_context, [this] { writeInput(); });
    }
    _wallLimit.setSingleShot(true);
    _watch.setInterval(kWatchPeriod);
    QObject::connect(_process.get(), &QProcess::finished, &_context,
                     [this](int exitCode, QProcess::ExitStatus status) { finished(exitCode, status); });
    QObject::connect(_process.get(), &QProcess::errorOccurred, &_context, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end("could not be started (" + _process->errorString().toStdString() + ")");
    });
    QObject::connect(&_wallLimit, &QTimer::timeout, &_context,
                     [this] { end("took longer than " + std::to_string(_wallLimit.interval()) + " ms"); });
    QObject::connect(&_watch, &QTimer::timeout, &_context, [this] { watch(); });
    if (!_pipes) {
        end("could not be started (no descriptors left for its pipes)");
        return;
    }
    QStringList arguments;
    if (spool)
        arguments << QStringLiteral("--spool=%1").arg(*spool);
    _process->start(program, arguments);
    _pid = _process->processId();
    // The worker's ends are its own now.
    _pipes->workerInput.reset();
    _pipes->workerOutput.reset();
}

WorkerProcess::~WorkerProcess()
{
    QObject::disconnect(_process.get(), nullptr, &_context, nullptr);
    kill();
    // Still held by the kernel: reaped when it goes, which the event loop hears of, or as the
    // application ends.
    if (_process->state() != QProcess::NotRunning)
        KilledWorkers::hold(std::move(_process));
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
    if (!_endedBecause.empty() || bytes.isEmpty())
        return;
    _unwritten.push_back(bytes);
    writeInput();
}

void WorkerProcess::writeInput()
{
    while (!_unwritten.empty()) {
        const QByteArray& front = _unwritten.front();
        const ssize_t written = writeWithoutSigpipe(_pipes->toWorker.get(), front.constData() + _frontWritten,
                                                    static_cast<size_t>(front.size() - _frontWritten));
        if (written > 0) {
            _frontWritten += written;
            if (_frontWritten == front.size()) {
                _unwritten.pop_front();
                _frontWritten = 0;
            }
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
            break;
        // The worker no longer reads (it is ending, which the parent hears of): the rest is dropped.
        _unwritten.clear();
        _frontWritten = 0;
    }
    _input->setEnabled(!_unwritten.empty());
}

QCoro::Task<WorkerFrame> WorkerProcess::next(milliseconds cpu)
{
    // A frame that came while nobody waited is taken; reading goes on to the next one. What the
    // worker wrote before it ended is still in the pipe.
    takeOutput();
    if (std::optional<WorkerFrame> frame = _reader.next()) {
        takeOutput();
        co_return std::move(*frame);
    }
    if (!_endedBecause.empty())
        throw WorkerEnded(_endedBecause);
    const auto waiting = std::make_shared<ThreadAnswer<Outcome>>(&_context);
    _waiting = waiting;
    _answered = false;
    // The wait's budget counts from the CPU time the worker has now: what it used before is not
    // taken from it. The kernel holds it too, in case this event loop stalls.
    _cpuBudget = std::max(cpu, milliseconds(1));
    _cpuAtWait = cpuTime(_pid).value_or(milliseconds(0));
    _cpuSeen = _cpuAtWait;
    allowWorkerCpu(_pid, _cpuAtWait, _cpuBudget, _limits);
    _stalled = milliseconds(0);
    _sinceLook.start();
    if (_limits.wall > milliseconds(0))
        _wallLimit.start(_limits.wall);
    _watch.start();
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
    _wallLimit.stop();
    _watch.stop();
    // Kept until the waiting coroutine resumes (set resumes it later, on the event loop).
    _waiting->set(std::move(outcome));
}

bool WorkerProcess::takeOutput()
{
    if (!_pipes)
        return true;
    const int pipe = _pipes->fromWorker.get();
    try {
        while (!_outputEnded && !_reader.hasFrame()) {
            // As much as the pipe holds, at most to the frame's end: the reader holds what came.
            int waiting = 0;
            if (::ioctl(pipe, FIONREAD, &waiting) != 0 || waiting <= 0)
                waiting = 1; // to hear of the end, or that nothing came
            int error = 0;
            const qint64 got = _reader.readFrom(
                [pipe, &error](char* into, qint64 most) {
                    const ssize_t read = ::read(pipe, into, static_cast<size_t>(most));
                    error = errno;
                    return static_cast<qint64>(read);
                },
                waiting);
            if (got > 0 || (got < 0 && error == EINTR))
                continue;
            if (got == 0 || error != EAGAIN)
                _outputEnded = true;
            break;
        }
    } catch (const WorkerProtocolError& e) {
        end(std::string("broke the protocol (") + e.what() + ")");
        return false;
    }
    _output->setEnabled(!_outputEnded && !_reader.hasFrame() && _endedBecause.empty());
    return true;
}

void WorkerProcess::readOutput()
{
    // A frame is taken only by a wait: one that comes early (the worker's ready) waits for it,
    // and nothing more is read meanwhile.
    while (takeOutput() && _waiting && !_answered) {
        std::optional<WorkerFrame> frame = _reader.next();
        if (!frame)
            return;
        answer({std::move(frame), {}});
    }
}

void WorkerProcess::watch()
{
    const auto [resident, peak] = residentKiB(_pid);
    _peakKiB = std::max(_peakKiB, peak);
    if (_limits.residentBytes > 0 && static_cast<std::uint64_t>(resident) * 1024 > _limits.residentBytes) {
        _pastResidentBound = true;
        end("used more than " + std::to_string(_limits.residentBytes / (1024 * 1024)) + " MiB of memory");
        return;
    }
    const std::optional<milliseconds> cpu = cpuTime(_pid);
    if (!cpu)
        return;
    if (*cpu - _cpuAtWait > _cpuBudget) {
        end("used more than " + std::to_string(_cpuBudget.count()) + " ms of CPU time");
        return;
    }
    const milliseconds sinceLook = std::min(milliseconds(_sinceLook.restart()), kMostOfALook);
    if (*cpu > _cpuSeen) {
        _cpuSeen = *cpu;
        _stalled = milliseconds(0);
        return;
    }
    _stalled += sinceLook;
    if (_limits.stall > milliseconds(0) && _stalled >= _limits.stall) {
        // It waits on something that is not ours to give: a sleep, a lock that never opens.
        end("made no progress for " + std::to_string(_limits.stall.count()) + " ms");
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
    if (_output) {
        _output->setEnabled(false);
        _input->setEnabled(false);
    }
    _unwritten.clear();
    kill();
    answer({std::nullopt, _endedBecause});
}

#include "worker/parent/worker_process.h"

#include "runtime/thread_answer.h"
#include "twx_conv/exceptions.h"
#include "worker/parent/killed_workers.h"
#include "worker/parent/parent_memory.h"
#include "worker/parent/worker_usage.h"
#include "worker/parent/worker_bounds.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kWatchPeriod{10};
// The most of the time between two looks that counts towards a stall: while this event loop
// stalls, a worker may be waiting on it (its output unread), and is not to blame.
constexpr milliseconds kMostOfALook{100};
// The CPU time that counts as progress: a worker asleep still has threads that wake now and then
// (timers, the sanitizer's) for microseconds each, which its process clock shows.
constexpr milliseconds kProgress{10};

} // namespace

WorkerProcess::WorkerProcess(const QString& program, const QString& assetFolder, const WorkerLimits& limits,
                             std::optional<int> spool)
    : _limits(limits), _readsSpool(spool.has_value())
{
    closeParentMemory();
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
    // The worker's large buffers (entries, pictures, the archive) come and go with mappings of
    // their own; on huge pages a fresh one costs a fault every 2 MiB instead of every 4 KiB.
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.hugetlb=1"));
    _process->setProcessEnvironment(environment);
    // The protocol has pipes of its own (put on the worker's standard input and output in the
    // child): QProcess reads nothing of the worker, so nothing is read that no frame asked for.
    _process->setInputChannelMode(QProcess::ForwardedInputChannel);
    _process->setProcessChannelMode(QProcess::ForwardedChannels);
    _pipes = WorkerPipes::open();
    std::optional<std::string> unbounded;
    if (_pipes) {
        // The worker's error output is a pipe of ours too: the application's, a file perhaps, is
        // not the worker's to write (RLIMIT_FSIZE would refuse it anyway) nor to cut short.
        const auto tasks = std::make_shared<WorkerTaskBound>(boundWorkerTasks());
        if (const NoTaskBound* const none = std::get_if<NoTaskBound>(tasks.get()))
            unbounded = none->why;
        // Its cgroup goes once the worker is reaped: as it ends, or at the latest with the process
        // object (which reaps it), whose connection holds the bound.
        QObject::connect(_process.get(), &QProcess::finished, _process.get(), [tasks] {
            if (PidsCgroup* const cgroup = std::get_if<PidsCgroup>(tasks.get()))
                cgroup->remove();
        });
        _process->setChildProcessModifier([limits, spool, tasks = tasks.get(), input = _pipes->workerInput.get(),
                                           output = _pipes->workerOutput.get(), errors = _pipes->workerErrors.get()] {
            if (!enterWorkerBounds(limits, *tasks)) {
                static constexpr char kUnbounded[] = "The worker's tasks could not be bounded: it does not run.\n";
                [[maybe_unused]] const ssize_t said = ::write(errors, kUnbounded, sizeof kUnbounded - 1);
                ::_exit(1);
            }
            // The spool's descriptor alone outlives the exec besides the standard ones; it only reads.
            putWorkerEnds(input, output, errors, spool.value_or(-1));
            applyWorkerDescriptorLimit();
        });
        _output = std::make_unique<QSocketNotifier>(_pipes->fromWorker.get(), QSocketNotifier::Read);
        _input = std::make_unique<QSocketNotifier>(_pipes->toWorker.get(), QSocketNotifier::Write);
        _input->setEnabled(false);
        QObject::connect(_output.get(), &QSocketNotifier::activated, &_context, [this] { readOutput(); });
        QObject::connect(_input.get(), &QSocketNotifier::activated, &_context, [this] { writeInput(); });
        _errors = std::make_unique<QSocketNotifier>(_pipes->errorsFromWorker.get(), QSocketNotifier::Read);
        QObject::connect(_errors.get(), &QSocketNotifier::activated, &_context, [this] { readErrors(); });
    }
    _errorsPaused.setSingleShot(true);
    QObject::connect(&_errorsPaused, &QTimer::timeout, &_context, [this] {
        _errors->setEnabled(true);
        readErrors();
    });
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
    if (unbounded) {
        end("could not be started (its threads cannot be counted: " + *unbounded + ")");
        return;
    }
    // Its parent, for the worker to set its parent-death signal again where a secure exec drops it.
    QStringList arguments{QStringLiteral("--parent=%1").arg(::getpid())};
    if (spool)
        arguments << QStringLiteral("--spool=%1").arg(*spool);
    // Returns once the child runs the worker program (QProcess starts it as vfork does), so the
    // watch below never sees the child before its exec, whose memory is this process's.
    _process->start(program, arguments);
    _pid = _process->processId();
    _errorLines.emplace(_pid);
    if (_pid > 0) {
        // Watched from here on, as it loads its library, within the start's budget.
        try {
            _watchdog = std::make_unique<WorkerWatchdog>(static_cast<pid_t>(_pid), _limits.residentBytes,
                                                         _limits.startCpu, _limits.lookPeriod);
        } catch (const std::system_error& e) {
            end(std::string("could not be watched (") + e.what() + ")");
        }
    }
    // The worker's ends are its own now.
    _pipes->workerInput.reset();
    _pipes->workerOutput.reset();
    _pipes->workerErrors.reset();
}

WorkerProcess::~WorkerProcess()
{
    QObject::disconnect(_process.get(), nullptr, &_context, nullptr);
    stopWatchdog();
    kill();
    // The worker's last words; what the bounds do not take is left out, and said.
    readErrors();
    if (_errorLines) {
        int unread = 0;
        if (::ioctl(_pipes->errorsFromWorker.get(), FIONREAD, &unread) == 0)
            _errorLines->leaveOut(unread);
        _errorLines->end();
    }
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
    _peakKiB = std::max<qint64>(_peakKiB, workerPeakKiB(_pid));
    // No grace: a hostile file gets no chance to run on. A killed worker is nearly always reaped
    // within the wait; one the kernel holds longer is not waited for.
    _process->kill();
    _process->waitForFinished(static_cast<int>(_limits.reap.count()));
}

void WorkerProcess::stopWatchdog()
{
    if (!_watchdog)
        return;
    _cpuUsed = _watchdog->cpuUsed();
    _peakKiB = std::max<qint64>(_peakKiB, _watchdog->peakKiB());
    _watchdog.reset();
}

milliseconds WorkerProcess::cpuUsed()
{
    if (_watchdog)
        _cpuUsed = _watchdog->cpuUsed();
    return _cpuUsed;
}

qint64 WorkerProcess::peakResidentKiB()
{
    if (_watchdog)
        _peakKiB = std::max<qint64>(_peakKiB, _watchdog->peakKiB());
    if (_process->state() != QProcess::NotRunning)
        _peakKiB = std::max<qint64>(_peakKiB, workerPeakKiB(_pid));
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
        if (answersWithinMemory())
            co_return std::move(*frame);
    }
    if (ended())
        throw WorkerEnded(_endedBecause);
    const auto waiting = std::make_shared<ThreadAnswer<Outcome>>(&_context);
    _waiting = waiting;
    _answered = false;
    // The wait's budget counts from the CPU time the worker has now: what it used before is not
    // taken from it.
    if (_watchdog)
        _watchdog->allowCpu(cpu);
    _cpuSeen = cpuUsed();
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
        if (!frame || !answersWithinMemory())
            return;
        answer({std::move(frame), {}});
    }
}

bool WorkerProcess::answersWithinMemory()
{
    // The frame came after the memory its work took: a peak since the watchdog's last look is
    // this wait's, and ends it, rather than the next wait once the watchdog looks again.
    if (!_watchdog || !_watchdog->lookAtMemory())
        return true;
    end({});
    return false;
}

void WorkerProcess::readErrors()
{
    if (!_errorLines)
        return;
    const int pipe = _pipes->errorsFromWorker.get();
    char chunk[16 * 1024];
    while (true) {
        const WorkerErrorLines::Clock::time_point now = WorkerErrorLines::Clock::now();
        const std::int64_t room = _errorLines->room(now);
        if (room <= 0) {
            _errors->setEnabled(false);
            _errorsPaused.start(std::chrono::ceil<milliseconds>(_errorLines->resumeAt() - now));
            return;
        }
        const ssize_t got = ::read(pipe, chunk, static_cast<size_t>(std::min<std::int64_t>(sizeof chunk, room)));
        if (got > 0) {
            _errorLines->take({chunk, static_cast<size_t>(got)});
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        // Ended: the worker, and whatever it left running, are gone.
        _errors->setEnabled(false);
        _errorLines->end();
        _errorLines.reset();
        return;
    }
}

void WorkerProcess::watch()
{
    // Its bounds are the watchdog's, which ends a worker whose main thread has ended.
    if (!_watchdog)
        return;
    const milliseconds cpu = cpuUsed();
    const milliseconds sinceLook = std::min(milliseconds(_sinceLook.restart()), kMostOfALook);
    if (cpu >= _cpuSeen + kProgress) {
        _cpuSeen = cpu;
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
    case SIGKILL: end("was killed"); break;
    default: end("failed (signal " + std::to_string(exitCode) + ", " + strsignal(exitCode) + ")");
    }
}

bool WorkerProcess::ended()
{
    // The watchdog ends a worker on a thread of its own: the event loop may not have heard yet.
    if (_endedBecause.empty() && _watchdog && _watchdog->brokenBound())
        end({});
    return !_endedBecause.empty();
}

std::optional<std::string> WorkerProcess::brokenBound() const
{
    return _brokeBound ? std::optional(_endedBecause) : std::nullopt;
}

void WorkerProcess::end(const std::string& reason)
{
    if (!_endedBecause.empty())
        return;
    // The worker is ending: watching it is over, and what the watchdog ended it for came first.
    std::optional<std::string> broken;
    if (_watchdog)
        broken = _watchdog->brokenBound();
    stopWatchdog();
    _brokeBound = broken.has_value();
    _endedBecause = "the converter's worker " + broken.value_or(reason);
    QObject::disconnect(_process.get(), nullptr, &_context, nullptr);
    if (_output) {
        _output->setEnabled(false);
        _input->setEnabled(false);
    }
    _unwritten.clear();
    kill();
    // Its last words (a sanitizer's report, say) come before the news of its end.
    readErrors();
    answer({std::nullopt, _endedBecause});
}

#include "worker/worker_presentation_converter.h"

#include "common/log.h"
#include "common/xml_element.h"
#include "twx_conv/exceptions.h"
#include "runtime/thread_answer.h"
#include "worker/worker_process.h"

#include <QElapsedTimer>

#include <utility>

namespace {

using std::chrono::milliseconds;

[[noreturn]] void raise(const WorkerFrames::Failure& failure)
{
    switch (failure.kind) {
    case WorkerFailureKind::twx2:
    case WorkerFailureKind::memory: throw Twx2Exception(failure.reason);
    case WorkerFailureKind::presentationFull: throw PresentationFullError(failure.reason);
    case WorkerFailureKind::xmlParse: throw XmlParseError(failure.reason);
    case WorkerFailureKind::unsupportedContent: throw UnsupportedContentError(failure.reason);
    case WorkerFailureKind::other: break;
    }
    throw std::runtime_error(failure.reason);
}

} // namespace

WorkerPresentationConverter::WorkerPresentationConverter(QString program, QString assetFolder, WorkerLimits limits)
    : _program(std::move(program)), _assets(std::move(assetFolder)), _limits(limits)
{
}

// The worker goes first: a wait on it ends with ConverterClosedError and touches nothing here;
// so do the waits for the worker's start.
WorkerPresentationConverter::~WorkerPresentationConverter()
{
    _worker.reset();
    for (const auto& waiting : std::exchange(_waitingForStart, {}))
        waiting->abandon(std::make_exception_ptr(ConverterClosedError()));
}

qint64 WorkerPresentationConverter::workerPid() const
{
    return _worker ? _worker->pid() : 0;
}

qint64 WorkerPresentationConverter::peakWorkerResidentKiB()
{
    return std::max(_peakKiB, _worker ? _worker->peakResidentKiB() : 0);
}

milliseconds WorkerPresentationConverter::left(milliseconds until) const
{
    return until - _spent;
}

void WorkerPresentationConverter::startWorker()
{
    dropWorker();
    _worker = std::make_unique<WorkerProcess>(_program, _assets, _limits, _spool.readOnlyHandle());
    _ready = false;
    _taken = 0;
    _given = 0;
}

bool WorkerPresentationConverter::give(const KeptFile& file)
{
    // A worker that reads the spool is told where the file is: its bytes cross no pipe.
    if (file.spooled && _worker->readsSpool()) {
        _worker->send(WorkerFrames::addSpooledFile(file.name, file.spooled->offset, file.spooled->size));
        return true;
    }
    const std::optional<QByteArray> bytes =
        file.spooled ? _spool.read(*file.spooled) : std::optional<QByteArray>(file.bytes);
    if (!bytes)
        return false;
    // The bytes go out shared, not copied into a frame.
    _worker->send(WorkerFrames::addFileHead(file.name, bytes->size()));
    _worker->send(*bytes);
    return true;
}

WorkerPresentationConverter::KeptFile WorkerPresentationConverter::keep(std::string name, QByteArray bytes)
{
    KeptFile file{std::move(name), _spool.put(bytes), {}};
    if (!file.spooled) {
        Log::warn("A file could not be put aside on disk; it is kept in memory.", [&] {
            return Log::Data{{"file", file.name}};
        });
        file.bytes = std::move(bytes);
    }
    return file;
}

void WorkerPresentationConverter::dropWorker()
{
    if (!_worker)
        return;
    _peakKiB = std::max(_peakKiB, _worker->peakResidentKiB());
    _worker.reset();
}

QCoro::Task<WorkerFrame> WorkerPresentationConverter::ask(milliseconds deadline)
{
    QElapsedTimer waited;
    waited.start();
    try {
        auto answering = _worker->next(std::max(deadline, milliseconds(1)));
        WorkerFrame frame = co_await answering;
        _spent += std::chrono::ceil<milliseconds>(std::chrono::nanoseconds(waited.nsecsElapsed()));
        co_return frame;
    } catch (const WorkerEnded&) {
        _spent += std::chrono::ceil<milliseconds>(std::chrono::nanoseconds(waited.nsecsElapsed()));
        throw;
    }
}

QCoro::Task<> WorkerPresentationConverter::settle(milliseconds until)
{
    // The time, not the worker or a file, ended the wait.
    const auto timeRanOut = [&](const char* during) {
        return Twx2Exception(std::string("the presentation's time ran out while the converter's worker ") + during);
    };
    while (true) {
        // A worker that ended while idle (killed from outside) is replaced; no file is to blame.
        if (!_worker || _worker->ended())
            startWorker();
        try {
            if (!_ready) {
                if (left(until) <= milliseconds(0))
                    throw timeRanOut("started");
                auto starting = ask(std::min(_limits.start, left(until)));
                const WorkerFrame frame = co_await starting;
                if (frame.kind != WorkerFrameKind::ready) {
                    const std::string reason = frame.kind == WorkerFrameKind::startFailed
                                                   ? WorkerFrames::readFailure(frame.payload).reason
                                                   : "the converter's worker broke the protocol";
                    dropWorker();
                    throw Twx2Exception("Failed to open library: " + reason);
                }
                _ready = true;
            }
            while (_taken < _kept.size()) {
                // One kept file at a time: only its bytes are out of the spool.
                if (_given == _taken) {
                    if (!give(_kept[_taken])) {
                        Log::error("A kept file could not be read back; left out.", [&] {
                            return Log::Data{{"file", _kept[_taken].name}};
                        });
                        _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(_taken));
                        continue;
                    }
                    ++_given;
                }
                if (left(until) <= milliseconds(0))
                    throw timeRanOut("took the kept files again");
                auto taking = ask(std::min(_limits.file, left(until)));
                const WorkerFrame frame = co_await taking;
                if (frame.kind == WorkerFrameKind::accepted) {
                    ++_taken;
                    continue;
                }
                if (frame.kind != WorkerFrameKind::refused)
                    throw WorkerEnded("the converter's worker broke the protocol");
                Log::warn("A kept file was refused when given again; left out.", [&] {
                    return Log::Data{{"file", _kept[_taken].name},
                                     {"reason", WorkerFrames::readFailure(frame.payload).reason}};
                });
                _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(_taken));
                _given = _taken;
            }
            co_return;
        } catch (const WorkerEnded& e) {
            const bool outOfTime = left(until) <= milliseconds(0);
            if (!_ready) {
                dropWorker();
                if (outOfTime)
                    throw timeRanOut("started");
                throw Twx2Exception(std::string("Failed to open library: ") + e.what());
            }
            if (outOfTime) {
                // The file being given again is not to blame: it stays for the next worker.
                dropWorker();
                throw timeRanOut("took the kept files again");
            }
            // The file being given again ended the worker: the next worker goes on without it.
            Log::warn("A kept file ended the converter's worker when given again; left out.", [&] {
                return Log::Data{{"file", _kept[_taken].name}, {"reason", e.what()}};
            });
            _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(_taken));
            dropWorker();
        } catch (const WorkerProtocolError& e) {
            dropWorker();
            throw Twx2Exception(std::string("Failed to open library: the converter's worker broke the protocol (") +
                                e.what() + ")");
        }
    }
}

QCoro::Task<PresentationResult> WorkerPresentationConverter::init(PresentationParam)
{
    // The worker starts and loads its library now, while the files are still on their way; a
    // file or a conversion asked for meanwhile waits for this. A worker that does not come up
    // is tried again, and refused by name, with the first file.
    if (_starting)
        co_return PresentationResult::init();
    _starting = true;
    // The start comes before the presentation: its own deadline bounds it, not the presentation's.
    const milliseconds spent = _spent;
    try {
        auto settling = settle(_spent + _limits.start);
        co_await settling;
    } catch (const Twx2Exception& e) {
        Log::warn("The converter's worker did not start; it is tried again with the first file.", [&] {
            return Log::Data{{"reason", e.what()}};
        });
    }
    _spent = spent;
    _starting = false;
    for (const auto& waiting : std::exchange(_waitingForStart, {}))
        waiting->set(true);
    co_return PresentationResult::init();
}

QCoro::Task<> WorkerPresentationConverter::afterStart()
{
    if (!_starting)
        co_return;
    const auto started = std::make_shared<ThreadAnswer<bool>>(&_context);
    _waitingForStart.push_back(started);
    co_await started->wait();
}

QCoro::Task<PresentationResult> WorkerPresentationConverter::parseTwx2FileFromBytes(PresentationParam param)
{
    auto starting = afterStart();
    co_await starting;
    QByteArray bytes = param.bytes.value_or(QByteArray());
    ++_filesHanded;
    const std::string name = param.filename ? param.filename->toStdString()
                                            : "File " + std::to_string(_filesHanded) + " of the presentation";
    if (bytes.size() > static_cast<qsizetype>(WorkerFrames::kMaxFileBytes))
        throw Twx2Exception(name + " left out: the file is larger than " +
                            std::to_string(WorkerFrames::kMaxFileBytes / (1024 * 1024)) + " MiB");
    // Files may use the presentation's time but what the conversion needs.
    const milliseconds filesUntil = _limits.presentation - _limits.conversionReserve;
    const std::string timeUsedUp = name + " left out: the presentation's time to read files is used up";
    if (left(filesUntil) <= milliseconds(0))
        throw Twx2Exception(timeUsedUp);
    try {
        auto settling = settle(filesUntil);
        co_await settling;
    } catch (const Twx2Exception& e) {
        throw Twx2Exception(name + " left out: " + e.what());
    }
    const milliseconds deadline = std::min(_limits.file, left(filesUntil));
    if (deadline <= milliseconds(0))
        throw Twx2Exception(timeUsedUp);
    // Put aside first, as the worker reads it from there; a file refused leaves its place in
    // the spool unused.
    KeptFile file = keep(name, std::move(bytes));
    if (!give(file))
        throw Twx2Exception(name + " left out: the file could not be read back from where it was put aside");
    ++_given;
    try {
        auto reading = ask(deadline);
        const WorkerFrame frame = co_await reading;
        if (frame.kind == WorkerFrameKind::accepted) {
            auto skipped = WorkerFrames::readSkipList(frame.payload);
            _kept.push_back(std::move(file));
            ++_taken;
            co_return PresentationResult::parse(std::move(skipped));
        }
        if (frame.kind == WorkerFrameKind::refused) {
            _given = _taken;
            raise(WorkerFrames::readFailure(frame.payload));
        }
        throw WorkerProtocolError("an answer of the wrong kind to a file");
    } catch (const WorkerEnded& e) {
        // The file the worker held is left out; a fresh worker takes the kept files meanwhile.
        Log::error(
            "The converter's worker ended on a file.",
            [&] {
                return Log::Data{{"file", name}};
            },
            &e);
        startWorker();
        throw Twx2Exception(name + " left out: " + e.what());
    } catch (const WorkerProtocolError& e) {
        startWorker();
        throw Twx2Exception(name + " left out: the converter's worker broke the protocol (" + e.what() + ")");
    }
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertKept()
{
    _worker->send(WorkerFrames::encode(WorkerFrameKind::convert));
    try {
        auto converting = ask(left(_conversionUntil));
        WorkerFrame frame = co_await converting;
        if (frame.kind == WorkerFrameKind::presentation)
            co_return Conversion{std::move(frame.payload), {}};
        if (frame.kind == WorkerFrameKind::convertFailed) {
            WorkerFrames::Failure failure = WorkerFrames::readFailure(frame.payload);
            const bool pastMemory = failure.kind == WorkerFailureKind::memory;
            co_return Conversion{std::nullopt, std::move(failure), pastMemory};
        }
        throw WorkerProtocolError("an answer of the wrong kind to a conversion");
    } catch (const WorkerEnded& e) {
        const bool pastMemory = _worker->endedPastResidentBound();
        dropWorker();
        co_return Conversion{std::nullopt,
                             {WorkerFailureKind::twx2, std::string("Failed to output presentation file: ") + e.what()},
                             pastMemory};
    } catch (const WorkerProtocolError& e) {
        dropWorker();
        co_return Conversion{std::nullopt,
                             {WorkerFailureKind::twx2, std::string("Failed to output presentation file: the "
                                                                   "converter's worker broke the protocol (") +
                                                           e.what() + ")"}};
    }
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertWithoutFailingFiles(
    WorkerFrames::Failure failure)
{
    const std::vector<KeptFile> all = _kept;
    std::vector<KeptFile> passing;
    std::vector<std::string> failing;
    // A file is judged only within the time: one that failed as the time ran out is not to blame.
    const auto timeUsedUp = [&] {
        _kept = all;
        startWorker();
        failure.reason += " (no time was left to find the file that fails)";
        return Conversion{std::nullopt, failure};
    };
    // One fresh worker a file, so that a file is judged alone.
    for (std::size_t at = 0; at < all.size(); ++at) {
        if (left(_conversionUntil) <= milliseconds(0))
            co_return timeUsedUp();
        _kept = {all[at]};
        startWorker();
        try {
            auto settling = settle(_conversionUntil);
            co_await settling;
        } catch (const Twx2Exception&) {
            // No worker starts: the files stay as they were.
            _kept = all;
            throw;
        }
        bool converts = false;
        if (!_kept.empty()) {
            auto converting = convertKept();
            converts = (co_await converting).presentation.has_value();
        }
        if (!converts && left(_conversionUntil) <= milliseconds(0))
            co_return timeUsedUp();
        if (converts)
            passing.push_back(all[at]);
        else
            failing.push_back(all[at].name);
    }
    if (failing.empty() || passing.empty()) {
        // Each converts alone, or none does: what fails is the files together or the worker, and
        // no file is left out for it.
        _kept = all;
        startWorker();
        co_return Conversion{std::nullopt, failure};
    }
    for (const std::string& name : failing)
        Log::error("A file fails the conversion; the presentation is written without it.", [&] {
            return Log::Data{{"file", name}, {"reason", failure.reason}};
        });
    _kept = std::move(passing);
    startWorker();
    auto settling = settle(_conversionUntil);
    co_await settling;
    auto converting = convertKept();
    co_return co_await converting;
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertWithoutLatestFiles(
    Conversion failed)
{
    const std::vector<KeptFile> all = _kept;
    const WorkerFrames::Failure failure = failed.failure;
    const auto asFailed = [&](const char* why) {
        _kept = all;
        startWorker();
        return Conversion{std::nullopt, {failure.kind, failure.reason + why}, true};
    };
    std::vector<std::string> dropped;
    Conversion conversion = std::move(failed);
    while (!conversion.presentation && conversion.pastMemory && _kept.size() > 1) {
        if (left(_conversionUntil) <= milliseconds(0))
            co_return asFailed(" (no time was left to find the files that fit)");
        dropped.push_back(_kept.back().name);
        _kept.pop_back();
        startWorker();
        try {
            auto settling = settle(_conversionUntil);
            co_await settling;
        } catch (const Twx2Exception&) {
            // No worker starts, or not within the time left: the files stay as they were.
            if (left(_conversionUntil) <= milliseconds(0))
                co_return asFailed(" (no time was left to find the files that fit)");
            _kept = all;
            throw;
        }
        auto converting = convertKept();
        conversion = co_await converting;
    }
    // A conversion that failed as the time ran out tells nothing of the files.
    if (!conversion.presentation && left(_conversionUntil) <= milliseconds(0))
        co_return asFailed(" (no time was left to find the files that fit)");
    // One file alone passes the worker's memory: no file is left out for it.
    if (!conversion.presentation && conversion.pastMemory)
        co_return asFailed("");
    for (const std::string& name : dropped)
        Log::error("The files together pass the worker's memory; the presentation is written without this one.", [&] {
            return Log::Data{{"file", name}, {"reason", failure.reason}};
        });
    co_return conversion;
}

QCoro::Task<PresentationResult> WorkerPresentationConverter::convert(PresentationParam)
{
    auto starting = afterStart();
    co_await starting;
    // The first conversion has what the files left of the presentation's time, at least its
    // reserve; a later one its reserve.
    _conversionUntil = std::max(_limits.presentation, _spent + _limits.conversionReserve);
    auto settling = settle(_conversionUntil);
    co_await settling;
    auto converting = convertKept();
    Conversion conversion = co_await converting;
    if (!conversion.presentation && conversion.pastMemory && _kept.size() > 1) {
        Log::warn("The conversion passed the worker's memory; trying without the latest files.", [&] {
            return Log::Data{{"reason", conversion.failure.reason}};
        });
        auto dropping = convertWithoutLatestFiles(std::move(conversion));
        conversion = co_await dropping;
    }
    if (!conversion.presentation && !conversion.pastMemory && _kept.size() > 1) {
        Log::warn("The conversion failed; trying each file alone.", [&] {
            return Log::Data{{"reason", conversion.failure.reason}};
        });
        auto retrying = convertWithoutFailingFiles(conversion.failure);
        conversion = co_await retrying;
    }
    if (!conversion.presentation)
        raise(conversion.failure);
    co_return PresentationResult::convert(std::move(*conversion.presentation));
}

#include "worker/parent/worker_presentation_converter.h"

#include "common/log.h"
#include "common/xml_element.h"
#include "twx_conv/exceptions.h"
#include "runtime/thread_answer.h"
#include "worker/parent/worker_process.h"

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

milliseconds WorkerPresentationConverter::fileCpu(std::int64_t bytes) const
{
    return workerCpuBudget(_limits.fileCpu, _limits.fileCpuPerMiB, bytes);
}

void WorkerPresentationConverter::startWorker()
{
    dropWorker();
    _worker = std::make_unique<WorkerProcess>(_program, _assets, _limits, _spool.readOnlyHandle());
    _state = State::loading;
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
    _state = State::none;
    _taken = 0;
    if (!_worker)
        return;
    _peakKiB = std::max(_peakKiB, _worker->peakResidentKiB());
    _worker.reset();
}

QCoro::Task<> WorkerPresentationConverter::settle()
{
    while (true) {
        // A worker that ended while idle (killed from outside) is replaced; no file is to blame.
        if (_state == State::none || _worker->ended())
            startWorker();
        try {
            if (_state == State::loading) {
                _state = State::starting;
                auto starting = _worker->next(_limits.startCpu);
                const WorkerFrame frame = co_await starting;
                if (frame.kind != WorkerFrameKind::ready) {
                    const std::string reason = frame.kind == WorkerFrameKind::startFailed
                                                   ? WorkerFrames::readFailure(frame.payload).reason
                                                   : "the converter's worker broke the protocol";
                    dropWorker();
                    throw Twx2Exception("Failed to open library: " + reason);
                }
                _state = State::taking;
            }
            while (_taken < _kept.size()) {
                // One kept file at a time: only its bytes are out of the spool.
                if (!give(_kept[_taken])) {
                    Log::error("A kept file could not be read back; left out.", [&] {
                        return Log::Data{{"file", _kept[_taken].name}};
                    });
                    _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(_taken));
                    continue;
                }
                // Its whole budget again: it was read within it once.
                auto taking = _worker->next(fileCpu(_kept[_taken].size()));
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
            }
            _state = State::ready;
            co_return;
        } catch (const WorkerEnded& e) {
            if (_state == State::starting) {
                dropWorker();
                throw Twx2Exception(std::string("Failed to open library: ") + e.what());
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
    if (starting())
        co_return PresentationResult::init();
    try {
        auto settling = settle();
        co_await settling;
    } catch (const Twx2Exception& e) {
        Log::warn("The converter's worker did not start; it is tried again with the first file.", [&] {
            return Log::Data{{"reason", e.what()}};
        });
    }
    // Each stays listed until its waiter has resumed: closing before that resume (which is
    // queued on this converter) still ends the wait.
    for (const auto& waiting : _waitingForStart)
        waiting->set(true);
    co_return PresentationResult::init();
}

bool WorkerPresentationConverter::starting() const
{
    return _state == State::starting || _state == State::taking;
}

QCoro::Task<> WorkerPresentationConverter::afterStart()
{
    // Only init runs beside another operation: a start under way is its.
    if (!starting())
        co_return;
    const auto started = std::make_shared<ThreadAnswer<bool>>(&_context);
    _waitingForStart.push_back(started);
    co_await started->wait();
    std::erase(_waitingForStart, started);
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
    try {
        auto settling = settle();
        co_await settling;
    } catch (const Twx2Exception& e) {
        throw Twx2Exception(name + " left out: " + e.what());
    }
    const milliseconds budget = fileCpu(bytes.size());
    // Put aside first, as the worker reads it from there; a file refused leaves its place in
    // the spool unused.
    KeptFile file = keep(name, std::move(bytes));
    if (!give(file))
        throw Twx2Exception(name + " left out: the file could not be read back from where it was put aside");
    _state = State::reading;
    try {
        auto reading = _worker->next(budget);
        const WorkerFrame frame = co_await reading;
        if (frame.kind == WorkerFrameKind::accepted) {
            auto skipped = WorkerFrames::readSkipList(frame.payload);
            _kept.push_back(std::move(file));
            ++_taken;
            _state = State::ready;
            co_return PresentationResult::parse(std::move(skipped));
        }
        if (frame.kind == WorkerFrameKind::refused) {
            _state = State::ready;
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
    _state = State::converting;
    std::int64_t bytes = 0;
    for (const KeptFile& file : _kept)
        bytes += file.size();
    try {
        auto converting = _worker->next(workerCpuBudget(_limits.conversionCpu, _limits.conversionCpuPerMiB, bytes));
        WorkerFrame frame = co_await converting;
        _state = State::ready;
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
    // One fresh worker a file, so that a file is judged alone, each wait with a budget of its own.
    for (std::size_t at = 0; at < all.size(); ++at) {
        _kept = {all[at]};
        startWorker();
        try {
            auto settling = settle();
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
    auto settling = settle();
    co_await settling;
    auto converting = convertKept();
    co_return co_await converting;
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertWithoutLatestFiles(
    Conversion failed)
{
    const std::vector<KeptFile> all = _kept;
    const WorkerFrames::Failure failure = failed.failure;
    const auto asFailed = [&] {
        _kept = all;
        startWorker();
        return Conversion{std::nullopt, failure, true};
    };
    std::vector<std::string> dropped;
    Conversion conversion = std::move(failed);
    while (!conversion.presentation && conversion.pastMemory && _kept.size() > 1) {
        dropped.push_back(_kept.back().name);
        _kept.pop_back();
        startWorker();
        try {
            auto settling = settle();
            co_await settling;
        } catch (const Twx2Exception&) {
            // No worker starts: the files stay as they were.
            _kept = all;
            throw;
        }
        auto converting = convertKept();
        conversion = co_await converting;
    }
    // One file alone passes the worker's memory: no file is left out for it.
    if (!conversion.presentation && conversion.pastMemory)
        co_return asFailed();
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
    auto settling = settle();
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

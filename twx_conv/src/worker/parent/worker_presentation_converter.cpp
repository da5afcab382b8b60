#include "worker/parent/worker_presentation_converter.h"

#include "common/log.h"
#include "common/xml_element.h"
#include "twx_conv/exceptions.h"
#include "runtime/thread_answer.h"
#include "worker/parent/handed_file.h"
#include "worker/parent/worker_process.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

using std::chrono::milliseconds;

[[noreturn]] void raise(const WorkerFrames::Failure& failure)
{
    switch (failure.kind) {
    case WorkerFailureKind::twx2:
    case WorkerFailureKind::memory: throw Twx2Exception(failure.reason);
    case WorkerFailureKind::xmlParse: throw XmlParseError(failure.reason);
    case WorkerFailureKind::unsupportedContent: throw UnsupportedContentError(failure.reason);
    case WorkerFailureKind::other: break;
    }
    throw std::runtime_error(failure.reason);
}

// A frame the worker sends, though not in answer to `what`.
WorkerProtocolError wrongAnswer(WorkerFrameKind kind, const std::string& what)
{
    return WorkerProtocolError(std::string("an answer of kind ") + WorkerFrames::kindName(kind) + " to " + what);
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
    _held.reset();
    // Read once its library is up, before any file.
    if (_maxFiles)
        _worker->send(WorkerFrames::FileBound{static_cast<std::uint32_t>(*_maxFiles)}.encode());
}

bool WorkerPresentationConverter::give(const KeptFile& file)
{
    _held = file.name;
    // A worker that reads the spool is told where the file is: its bytes cross no pipe.
    if (file.spooled && _worker->readsSpool()) {
        _worker->send(WorkerFrames::AddSpooledFile{file.name, file.spooled->offset, file.spooled->size}.encode());
        return true;
    }
    const std::optional<QByteArray> bytes =
        file.spooled ? _spool.read(*file.spooled) : std::optional<QByteArray>(file.bytes);
    if (!bytes)
        return false;
    // The bytes go out shared, not copied into a frame.
    _worker->send(WorkerFrames::AddFile::head(file.name, bytes->size()));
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
        // A worker that ended while idle is replaced: killed from outside, no file is to blame;
        // ended for a bound, the file it held is, never the next.
        if (_state != State::none && _worker->ended())
            leaveOutHeld();
        if (_state == State::none || _worker->ended())
            startWorker();
        try {
            if (_state == State::loading) {
                _state = State::starting;
                auto starting = _worker->next(_limits.startCpu);
                const WorkerFrame frame = co_await starting;
                switch (frame.kind) {
                case WorkerFrameKind::ready: break;
                case WorkerFrameKind::startFailed: {
                    const std::string reason = WorkerFrames::StartFailed::read(frame.payload).reason;
                    dropWorker();
                    throw Twx2Exception("Failed to open library: " + reason);
                }
                case WorkerFrameKind::addFile:
                case WorkerFrameKind::addSpooledFile:
                case WorkerFrameKind::convert:
                case WorkerFrameKind::fileBound:
                case WorkerFrameKind::accepted:
                case WorkerFrameKind::refused:
                case WorkerFrameKind::presentation:
                case WorkerFrameKind::convertFailed:
                case WorkerFrameKind::full: throw wrongAnswer(frame.kind, "its start");
                }
                _state = State::taking;
            }
            while (_taken < _kept.size()) {
                // One kept file at a time: only its bytes are out of the spool.
                if (!give(_kept[_taken])) {
                    leaveOutKept("the file could not be read back from where it was put aside");
                    continue;
                }
                // Its whole budget again: it was read within it once.
                auto taking = _worker->next(fileCpu(_kept[_taken].size()));
                const WorkerFrame frame = co_await taking;
                switch (frame.kind) {
                case WorkerFrameKind::accepted: ++_taken; continue;
                case WorkerFrameKind::refused:
                    leaveOutKept(WorkerFrames::Refused::read(frame.payload).reason);
                    continue;
                case WorkerFrameKind::addFile:
                case WorkerFrameKind::addSpooledFile:
                case WorkerFrameKind::convert:
                case WorkerFrameKind::fileBound:
                case WorkerFrameKind::ready:
                case WorkerFrameKind::startFailed:
                case WorkerFrameKind::presentation:
                case WorkerFrameKind::convertFailed:
                case WorkerFrameKind::full:
                    throw WorkerEnded(std::string("the converter's worker broke the protocol (") +
                                      wrongAnswer(frame.kind, "a file").what() + ")");
                }
            }
            _state = State::ready;
            co_return;
        } catch (const WorkerEnded& e) {
            if (_state == State::starting) {
                dropWorker();
                throw Twx2Exception(std::string("Failed to open library: ") + e.what());
            }
            // The file being given again ended the worker: the next worker goes on without it.
            leaveOutKept(e.what());
            dropWorker();
        } catch (const WorkerProtocolError& e) {
            dropWorker();
            throw Twx2Exception(std::string("Failed to open library: the converter's worker broke the protocol (") +
                                e.what() + ")");
        }
    }
}

QCoro::Task<PresentationResult> WorkerPresentationConverter::init(PresentationParam param)
{
    if (param.maxFiles)
        _maxFiles = std::max(*param.maxFiles, 1);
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
    ++_filesHanded;
    const std::string name = param.filename ? param.filename->toStdString()
                                            : "File " + std::to_string(_filesHanded) + " of the presentation";
    const auto tooLarge = [&name] {
        return Twx2Exception(name + " left out: the file is larger than " +
                             std::to_string(PresentationBounds::kMaxFileBytes / (1024 * 1024)) + " MiB");
    };
    QByteArray bytes;
    if (param.path) {
        HandedFile handed = readHandedFile(*param.path, PresentationBounds::kMaxFileBytes);
        if (handed.outcome == HandedFile::Outcome::tooLarge)
            throw tooLarge();
        if (handed.outcome == HandedFile::Outcome::unreadable)
            throw Twx2Exception(name + " left out: the file cannot be read (" + handed.error.toStdString() + ")");
        bytes = std::move(handed.bytes);
    } else {
        bytes = param.bytes.value_or(QByteArray());
    }
    if (bytes.size() > static_cast<qsizetype>(PresentationBounds::kMaxFileBytes))
        throw tooLarge();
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
        switch (frame.kind) {
        case WorkerFrameKind::accepted: {
            WorkerFrames::Accepted accepted = WorkerFrames::Accepted::read(frame.payload);
            file.charged = accepted.chargedBytes;
            _kept.push_back(std::move(file));
            ++_taken;
            _state = State::ready;
            co_return PresentationResult::parse(std::move(accepted.skipList), accepted.chargedBytes,
                                                accepted.last ? FileAnswer::last : FileAnswer::added);
        }
        case WorkerFrameKind::full:
            _state = State::ready;
            co_return PresentationResult::full(WorkerFrames::Full::read(frame.payload).reason);
        case WorkerFrameKind::refused: _state = State::ready; raise(WorkerFrames::Refused::read(frame.payload));
        case WorkerFrameKind::addFile:
        case WorkerFrameKind::addSpooledFile:
        case WorkerFrameKind::convert:
        case WorkerFrameKind::fileBound:
        case WorkerFrameKind::ready:
        case WorkerFrameKind::startFailed:
        case WorkerFrameKind::presentation:
        case WorkerFrameKind::convertFailed: throw wrongAnswer(frame.kind, "a file");
        }
        throw WorkerProtocolError("a message of an unknown kind");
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

void WorkerPresentationConverter::leaveOut(const std::string& name, const std::string& reason)
{
    // Logged where the result is taken.
    if (std::none_of(_leftOut.begin(), _leftOut.end(), [&](const LeftOutFile& file) { return file.name == name; }))
        _leftOut.push_back({name, reason});
}

void WorkerPresentationConverter::leaveOutHeld()
{
    const std::optional<std::string> broken = _worker->brokenBound();
    const auto held =
        std::find_if(_kept.rbegin(), _kept.rend(), [&](const KeptFile& file) { return file.name == _held; });
    if (!broken || !_held || held == _kept.rend())
        return;
    leaveOut(held->name, *broken);
    _kept.erase(std::next(held).base());
}

void WorkerPresentationConverter::leaveOutKept(const std::string& reason)
{
    leaveOut(_kept[_taken].name, reason);
    _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(_taken));
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertKept()
{
    _worker->send(WorkerFrames::Convert{}.encode());
    _state = State::converting;
    std::int64_t bytes = 0;
    for (const KeptFile& file : _kept)
        bytes += file.size();
    try {
        auto converting = _worker->next(workerCpuBudget(_limits.conversionCpu, _limits.conversionCpuPerMiB, bytes));
        WorkerFrame frame = co_await converting;
        _state = State::ready;
        switch (frame.kind) {
        case WorkerFrameKind::presentation:
            co_return Conversion{WorkerFrames::Presentation::read(std::move(frame.payload)).bytes, {}};
        case WorkerFrameKind::convertFailed:
            co_return Conversion{std::nullopt, WorkerFrames::ConvertFailed::read(frame.payload)};
        case WorkerFrameKind::addFile:
        case WorkerFrameKind::addSpooledFile:
        case WorkerFrameKind::convert:
        case WorkerFrameKind::fileBound:
        case WorkerFrameKind::ready:
        case WorkerFrameKind::startFailed:
        case WorkerFrameKind::accepted:
        case WorkerFrameKind::refused:
        case WorkerFrameKind::full: throw wrongAnswer(frame.kind, "a conversion");
        }
        throw WorkerProtocolError("a message of an unknown kind");
    } catch (const WorkerEnded& e) {
        dropWorker();
        co_return Conversion{std::nullopt,
                             {WorkerFailureKind::twx2, std::string("Failed to output presentation file: ") + e.what()}};
    } catch (const WorkerProtocolError& e) {
        dropWorker();
        co_return Conversion{std::nullopt,
                             {WorkerFailureKind::twx2, std::string("Failed to output presentation file: the "
                                                                   "converter's worker broke the protocol (") +
                                                           e.what() + ")"}};
    }
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertAfresh(
    std::vector<KeptFile> files)
{
    _kept = std::move(files);
    startWorker();
    auto settling = settle();
    co_await settling;
    // A file the fresh worker did not take again is left out already.
    if (_kept.empty())
        co_return Conversion{std::nullopt, {WorkerFailureKind::twx2, "no file was taken again"}};
    auto converting = convertKept();
    co_return co_await converting;
}

std::vector<WorkerPresentationConverter::KeptFile> WorkerPresentationConverter::notLeftOut(
    const std::vector<KeptFile>& files) const
{
    std::vector<KeptFile> kept;
    for (const KeptFile& file : files) {
        if (std::none_of(_leftOut.begin(), _leftOut.end(),
                         [&](const LeftOutFile& out) { return out.name == file.name; }))
            kept.push_back(file);
    }
    return kept;
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertWithoutCause(Conversion failed)
{
    const std::vector<KeptFile> all = _kept;
    const std::string& reason = failed.failure.reason;
    const std::size_t leftOutBefore = _leftOut.size();
    // The presentation fails whole: its files stay as they were, and none is left out for it.
    const auto asBefore = [&] {
        _leftOut.resize(leftOutBefore);
        _kept = all;
        startWorker();
    };
    try {
        // The heaviest to write first (the latest of equals): one conversion finds a file whose
        // content passes what the worker may use beside the others.
        std::size_t heaviest = 0;
        for (std::size_t at = 1; at < all.size(); ++at) {
            if (all[at].charged >= all[heaviest].charged)
                heaviest = at;
        }
        std::vector<KeptFile> others = all;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(heaviest));
        auto withoutHeaviest = convertAfresh(notLeftOut(others));
        if (Conversion conversion = co_await withoutHeaviest; conversion.presentation) {
            leaveOut(all[heaviest].name, reason);
            co_return conversion;
        }
        // Each file alone, in a fresh worker: a file that cannot be written even alone is a cause.
        std::vector<KeptFile> passing;
        for (const KeptFile& file : notLeftOut(all)) {
            auto alone = convertAfresh({file});
            const Conversion conversion = co_await alone;
            if (conversion.presentation)
                passing.push_back(file);
            else if (!_kept.empty())
                leaveOut(file.name, conversion.failure.reason);
        }
        if (passing.empty()) {
            asBefore();
            co_return failed;
        }
        if (passing.size() < all.size()) {
            auto rest = convertAfresh(passing);
            if (Conversion conversion = co_await rest; conversion.presentation)
                co_return conversion;
            passing = notLeftOut(passing);
        }
        // Each converts alone, not all together: the lightest that convert together are written,
        // found by halving (one alone converts), in their order.
        std::vector<std::size_t> lightest(passing.size());
        std::iota(lightest.begin(), lightest.end(), std::size_t(0));
        std::stable_sort(lightest.begin(), lightest.end(),
                         [&](std::size_t a, std::size_t b) { return passing[a].charged < passing[b].charged; });
        const auto firstOf = [&](std::size_t count) {
            std::vector<std::size_t> places(lightest.begin(), lightest.begin() + static_cast<std::ptrdiff_t>(count));
            std::sort(places.begin(), places.end());
            std::vector<KeptFile> files;
            for (std::size_t place : places)
                files.push_back(passing[place]);
            return notLeftOut(files);
        };
        std::size_t fits = 1;
        std::size_t fails = passing.size();
        std::optional<Conversion> best; // of the last try, when it passed
        while (fails - fits > 1) {
            const std::size_t count = (fits + fails) / 2;
            auto trying = convertAfresh(firstOf(count));
            best = co_await trying;
            if (best->presentation)
                fits = count;
            else
                fails = count;
        }
        if (!best || !best->presentation) {
            auto again = convertAfresh(firstOf(fits));
            best = co_await again;
        }
        if (!best->presentation) {
            asBefore();
            co_return failed;
        }
        for (std::size_t at = fits; at < lightest.size(); ++at)
            leaveOut(passing[lightest[at]].name, reason);
        co_return std::move(*best);
    } catch (const Twx2Exception&) {
        // No worker starts: the files stay as they were.
        asBefore();
        throw;
    }
}

QCoro::Task<PresentationResult> WorkerPresentationConverter::convert(PresentationParam)
{
    auto starting = afterStart();
    co_await starting;
    auto settling = settle();
    co_await settling;
    auto converting = convertKept();
    Conversion conversion = co_await converting;
    if (!conversion.presentation && _kept.size() > 1) {
        Log::warn("The conversion failed; looking for the files that fail it.", [&] {
            return Log::Data{{"reason", conversion.failure.reason}};
        });
        auto searching = convertWithoutCause(std::move(conversion));
        conversion = co_await searching;
    }
    if (!conversion.presentation)
        raise(conversion.failure);
    co_return PresentationResult::convert(std::move(*conversion.presentation), std::exchange(_leftOut, {}));
}

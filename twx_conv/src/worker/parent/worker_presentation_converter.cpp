#include "worker/parent/worker_presentation_converter.h"

#include "common/log.h"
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

// A wait of a search ended once its budget, cut to what the search had left, was spent: the
// search is over, and nothing of the files' is to blame.
class SearchSpent : public std::exception {};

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
    if (_search)
        _search->ended += _worker->cpuUsed();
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
                auto starting = _worker->next(withinSearch(_limits.startCpu));
                const WorkerFrame frame = co_await starting;
                switch (frame.kind) {
                case WorkerFrameKind::ready: break;
                case WorkerFrameKind::startFailed: {
                    const std::string reason = WorkerFrames::StartFailed::read(frame.payload).reason;
                    dropWorker();
                    throw Twx2Exception("Failed to open library: " + reason);
                }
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
                auto taking = _worker->next(withinSearch(fileCpu(_kept[_taken].size())));
                const WorkerFrame frame = co_await taking;
                switch (frame.kind) {
                case WorkerFrameKind::accepted: ++_taken; continue;
                case WorkerFrameKind::refused:
                    leaveOutKept(WorkerFrames::Refused::read(frame.payload).reason);
                    continue;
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
            if (searchOver()) {
                dropWorker();
                throw SearchSpent();
            }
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
    try {
        auto reading = _worker->next(budget);
        const WorkerFrame frame = co_await reading;
        switch (frame.kind) {
        case WorkerFrameKind::accepted: {
            WorkerFrames::Accepted accepted = WorkerFrames::Accepted::read(frame.payload);
            file.charged = accepted.chargedBytes;
            _kept.push_back(std::move(file));
            ++_taken;
            co_return PresentationResult::parse(std::move(accepted.skipList), accepted.chargedBytes,
                                                accepted.last ? FileAnswer::last : FileAnswer::added);
        }
        case WorkerFrameKind::full: co_return PresentationResult::full(WorkerFrames::Full::read(frame.payload).reason);
        case WorkerFrameKind::refused: raise(WorkerFrames::Refused::read(frame.payload));
        case WorkerFrameKind::ready:
        case WorkerFrameKind::startFailed:
        case WorkerFrameKind::presentation:
        case WorkerFrameKind::convertFailed: break;
        }
        throw wrongAnswer(frame.kind, "a file");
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
    try {
        auto converting = _worker->next(withinSearch(conversionCpu(_kept)));
        WorkerFrame frame = co_await converting;
        switch (frame.kind) {
        case WorkerFrameKind::presentation:
            co_return Conversion{WorkerFrames::Presentation::read(std::move(frame.payload)).bytes, {}};
        case WorkerFrameKind::convertFailed:
            co_return Conversion{std::nullopt, WorkerFrames::ConvertFailed::read(frame.payload)};
        case WorkerFrameKind::ready:
        case WorkerFrameKind::startFailed:
        case WorkerFrameKind::accepted:
        case WorkerFrameKind::refused:
        case WorkerFrameKind::full: break;
        }
        throw wrongAnswer(frame.kind, "a conversion");
    } catch (const WorkerEnded& e) {
        searchOver();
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
    const bool given = !files.empty();
    _kept = std::move(files);
    startWorker();
    try {
        auto settling = settle();
        co_await settling;
    } catch (const SearchSpent&) {
        co_return Conversion{std::nullopt, {WorkerFailureKind::twx2, "the search's budget is spent"}};
    }
    // A file the fresh worker did not take again is left out already.
    if (given && _kept.empty())
        co_return Conversion{std::nullopt, {WorkerFailureKind::twx2, "no file was taken again"}};
    auto converting = convertKept();
    co_return co_await converting;
}

bool WorkerPresentationConverter::isLeftOut(const std::string& name) const
{
    return std::any_of(_leftOut.begin(), _leftOut.end(), [&](const LeftOutFile& out) { return out.name == name; });
}

milliseconds WorkerPresentationConverter::conversionCpu(const std::vector<KeptFile>& files) const
{
    std::int64_t bytes = 0;
    for (const KeptFile& file : files)
        bytes += file.size();
    return workerCpuBudget(_limits.conversionCpu, _limits.conversionCpuPerMiB, bytes);
}

milliseconds WorkerPresentationConverter::searchSpent()
{
    return _search ? _search->ended + (_worker ? _worker->cpuUsed() : milliseconds(0)) : milliseconds(0);
}

milliseconds WorkerPresentationConverter::withinSearch(milliseconds budget)
{
    if (!_search)
        return budget;
    const milliseconds left = _search->budget - searchSpent();
    _search->cut = left < budget;
    return std::clamp(left, milliseconds(1), budget);
}

bool WorkerPresentationConverter::searchOver()
{
    // A wait cut to what was left that ended the worker ended it for the search's budget, as far
    // as the search can tell.
    if (_search && _search->cut)
        _search->over = true;
    return _search && (_search->over || searchSpent() >= _search->budget);
}

QCoro::Task<WorkerPresentationConverter::Conversion> WorkerPresentationConverter::convertWithoutCause(Conversion failed)
{
    const std::vector<KeptFile> all = _kept;
    const std::size_t leftOutBefore = _leftOut.size();
    // The worker that failed goes first: what it used is not the search's.
    dropWorker();
    _search = SearchSpend{kSearchBudgets * conversionCpu(all)};
    // The places of the files not left out yet, lightest to write first (the latest of equals
    // the heaviest).
    std::vector<std::size_t> lightest(all.size());
    std::iota(lightest.begin(), lightest.end(), std::size_t(0));
    std::stable_sort(lightest.begin(), lightest.end(),
                     [&](std::size_t a, std::size_t b) { return all[a].charged < all[b].charged; });
    const auto firstOf = [&](std::size_t count) {
        std::vector<std::size_t> places(lightest.begin(), lightest.begin() + static_cast<std::ptrdiff_t>(count));
        std::sort(places.begin(), places.end());
        std::vector<KeptFile> files;
        for (std::size_t place : places)
            files.push_back(all[place]);
        return files;
    };
    const auto leaveOutFrom = [&](std::size_t first, const std::string& reason) {
        for (std::size_t at = first; at < lightest.size(); ++at)
            leaveOut(all[lightest[at]].name, reason);
        lightest.resize(first);
    };
    // The first `fits` of the lightest convert together, into `best` unless a file of them was
    // not taken again since; the first `fails` do not, for `failsBecause`.
    std::size_t fits = 0;
    std::size_t fails = lightest.size();
    std::string failsBecause = failed.failure.reason;
    std::optional<QByteArray> best;
    bool bestInWorker = false;
    // A file a fresh worker did not take again is named already: the counts move without it.
    const auto withoutNotTaken = [&](std::size_t& tried) {
        const auto kept = [&](std::size_t count) {
            // A count past the files (what follows them is not known) stays past them.
            const std::size_t within = std::min(count, lightest.size());
            return count - within +
                   static_cast<std::size_t>(
                       std::count_if(lightest.begin(), lightest.begin() + static_cast<std::ptrdiff_t>(within),
                                     [&](std::size_t place) { return !isLeftOut(all[place].name); }));
        };
        const std::size_t fitsBefore = fits;
        tried = kept(tried);
        fits = kept(fits);
        fails = kept(fails);
        std::erase_if(lightest, [&](std::size_t place) { return isLeftOut(all[place].name); });
        if (fits < fitsBefore) {
            // What was written held it: nothing is known to convert any more.
            fits = 0;
            best.reset();
        }
    };
    // Converts the first `count` of the lightest; whether they converted, the counts moved.
    const auto tryFirst = [&](std::size_t count) -> QCoro::Task<bool> {
        auto converting = convertAfresh(firstOf(count));
        Conversion conversion = co_await converting;
        bestInWorker = false;
        withoutNotTaken(count);
        if (conversion.presentation && count > 0) {
            fits = count;
            fails = std::max(fails, fits + 1);
            best = std::move(conversion.presentation);
            bestInWorker = true;
        } else if (!conversion.presentation && count > fits) {
            fails = count;
            failsBecause = conversion.failure.reason;
        }
        co_return conversion.presentation.has_value();
    };
    try {
        // Without the heaviest: one conversion finds a file whose content passes what the
        // worker may use beside the others.
        if (lightest.size() > 1) {
            auto trying = tryFirst(lightest.size() - 1);
            if (co_await trying)
                leaveOutFrom(fits, failed.failure.reason);
        }
        while (fits < lightest.size()) {
            if (_search->over || searchSpent() >= _search->budget) {
                leaveOutFrom(fits, failed.failure.reason + "; the search for the files that fail it spent its " +
                                       std::to_string(_search->budget.count()) + " ms of CPU time");
                break;
            }
            if (fails <= fits)
                fails = lightest.size() + 1; // what follows them is not known
            if (fails > fits + 1) {
                auto trying = tryFirst((fits + fails) / 2);
                co_await trying;
                continue;
            }
            // The next lightest does not convert beside those before it: alone?
            const KeptFile next = all[lightest[fits]];
            std::string alone = failsBecause;
            if (fits > 0) {
                auto converting = convertAfresh({next});
                const Conversion conversion = co_await converting;
                bestInWorker = false;
                if (isLeftOut(next.name)) {
                    std::size_t tried = 0;
                    withoutNotTaken(tried);
                    continue;
                }
                if (conversion.presentation) {
                    // It and the heavier ones are too much beside the lighter ones.
                    leaveOutFrom(fits, failsBecause);
                    break;
                }
                alone = conversion.failure.reason;
                // Cut short by the search's budget, it is left out with the heavier ones above.
                if (_search->over)
                    continue;
            }
            leaveOut(next.name, alone);
            lightest.erase(lightest.begin() + static_cast<std::ptrdiff_t>(fits));
            // The rest together, once more.
            fails = lightest.size() + 1;
            if (fits < lightest.size()) {
                auto trying = tryFirst(lightest.size());
                co_await trying;
            }
        }
    } catch (const Twx2Exception&) {
        // No worker starts: the files stay as they were.
        _search.reset();
        _leftOut.resize(leftOutBefore);
        _kept = all;
        startWorker();
        throw;
    }
    _search.reset();
    if (!best) {
        // Every file is left out: the presentation is one of nothing.
        auto converting = convertAfresh({});
        co_return co_await converting;
    }
    if (!bestInWorker) {
        _kept = firstOf(fits);
        dropWorker();
    }
    co_return Conversion{std::move(best), {}};
}

QCoro::Task<PresentationResult> WorkerPresentationConverter::convert(PresentationParam)
{
    auto starting = afterStart();
    co_await starting;
    auto settling = settle();
    co_await settling;
    auto converting = convertKept();
    Conversion conversion = co_await converting;
    if (!conversion.presentation && !_kept.empty()) {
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

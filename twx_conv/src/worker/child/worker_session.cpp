#include "worker/child/worker_session.h"

#include "common/log.h"
#include "presentation/pptxgenjs_script_host_factory.h"
#include "runtime/thread_answer.h"
#include "twx_conv/exceptions.h"
#include "twx_conv/presentation_converter.h"
#include "worker/child/worker_allocator.h"
#include "worker/child/worker_containment.h"
#include "worker/child/worker_preload.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <new>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kSpoolArgument = "--spool=";
constexpr std::string_view kParentArgument = "--parent=";

// The failure's kind for the parent, and its message as the in-process converter gives it.
WorkerFrames::Failure describeFailure(std::exception_ptr failure, const std::string& file)
{
    try {
        std::rethrow_exception(failure);
    } catch (const XmlParseError& e) {
        return {WorkerFailureKind::xmlParse, e.what()};
    } catch (const Twx2Exception& e) {
        return {WorkerFailureKind::twx2, e.what()};
    } catch (const UnsupportedContentError& e) {
        return {WorkerFailureKind::unsupportedContent, e.what()};
    } catch (const std::bad_alloc& e) {
        const std::string reason = std::string("not enough memory (") + e.what() + ")";
        return {WorkerFailureKind::memory,
                file.empty() ? "Failed to output presentation file: " + reason : file + " left out: " + reason};
    } catch (const std::exception& e) {
        return {file.empty() ? WorkerFailureKind::other : WorkerFailureKind::twx2,
                file.empty() ? std::string(e.what()) : file + " left out: " + e.what()};
    }
}

// The bytes at a place of the parent's spool; nothing when they cannot all be read.
std::optional<QByteArray> readSpooled(int spool, const WorkerFrames::AddSpooledFile& file)
{
    QByteArray bytes(file.size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < file.size) {
        const ssize_t got = ::pread(spool, bytes.data() + done, static_cast<size_t>(file.size - done),
                                    static_cast<off_t>(file.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return bytes;
}

// The kernel drops the parent-death signal at a secure exec (root's worker with another real
// user): set again, then the parent looked at, which may have gone before.
void dieWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parent > 0 && ::getppid() != parent)
        std::_Exit(3);
}

// The parent is gone or broken: nothing this worker could answer would be read.
[[noreturn]] void brokeProtocol(const std::string& why)
{
    Log::error("The parent broke the protocol.", [&why] { return Log::Data{{"reason", why}}; });
    std::_Exit(3);
}

} // namespace

WorkerSession::WorkerSession(int input, int output, WorkerHooks hooks, int spool)
    : _output(output), _spool(spool), _hooks(std::move(hooks)), _input(input, QSocketNotifier::Read)
{
    QObject::connect(&_input, &QSocketNotifier::activated, &_context, [this] { readInput(); });
}

WorkerSession::~WorkerSession() = default;

void WorkerSession::readInput()
{
    constexpr qint64 kReadBytes = 1 << 20;
    const int input = static_cast<int>(_input.socket());
    qint64 got = 0;
    if (!_reader.hasFrame()) {
        try {
            got = _reader.readFrom(
                [input](char* into, qint64 most) { return ::read(input, into, static_cast<size_t>(most)); },
                kReadBytes);
        } catch (const WorkerProtocolError& e) {
            brokeProtocol(e.what());
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0)
            _inputEnded = true;
    }
    // Nothing more is read until the frame read is taken.
    if (_inputEnded || _reader.hasFrame())
        _input.setEnabled(false);
    if (const auto wake = std::exchange(_wake, {}))
        wake->set(true);
}

QCoro::Task<std::optional<ParentFrame>> WorkerSession::nextFrame()
{
    while (true) {
        if (std::optional<ParentFrame> frame = _reader.next())
            co_return frame;
        if (_inputEnded)
            co_return std::nullopt;
        _input.setEnabled(true);
        // Held here too: the answer must outlive the resume that readInput queues.
        const auto wake = std::make_shared<ThreadAnswer<bool>>(&_context);
        _wake = wake;
        co_await wake->wait();
    }
}

void WorkerSession::send(const QByteArray& frame)
{
    const char* at = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
        const ssize_t written = ::write(_output, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::_Exit(3); // the parent has gone
        at += written;
        left -= written;
    }
}

QCoro::Task<int> WorkerSession::run()
{
    std::unique_ptr<PresentationConverter> converter;
    try {
        converter = PresentationConverter::create(createPptxgenjsScriptHost());
        auto initializing = converter->init(PresentationParam::convert());
        co_await initializing;
        // Shut in before the first file: what a hostile file makes it do stays inside. Once
        // in, it opens nothing by path.
        loadBeforeShutIn();
        containWorker();
    } catch (const std::exception& e) {
        send(WorkerFrames::StartFailed{{WorkerFailureKind::twx2, e.what()}}.encode());
        co_return 1;
    }
    if (_hooks.beforeReady)
        _hooks.beforeReady();
    send(WorkerFrames::Ready{}.encode());
    std::vector<std::string> names;
    while (true) {
        auto reading = nextFrame();
        std::optional<ParentFrame> frame = co_await reading;
        if (!frame)
            co_return 0;
        // The reader took only the parent's kinds: each is answered here.
        switch (frame->kind) {
        case ParentFrameKind::addFile:
        case ParentFrameKind::addSpooledFile: {
            WorkerFrames::AddFile file;
            std::optional<WorkerFrames::AddSpooledFile> spooled;
            try {
                if (frame->kind == ParentFrameKind::addFile) {
                    file = WorkerFrames::AddFile::read(std::move(frame->payload));
                } else {
                    if (_spool < 0)
                        throw WorkerProtocolError("a file in a spool this worker cannot read");
                    spooled = WorkerFrames::AddSpooledFile::read(frame->payload);
                    file.name = spooled->name;
                }
            } catch (const WorkerProtocolError& e) {
                brokeProtocol(e.what());
            }
            frame.reset();
            std::exception_ptr failure;
            try {
                if (spooled) {
                    std::optional<QByteArray> bytes = readSpooled(_spool, *spooled);
                    if (!bytes)
                        throw Twx2Exception(file.name + " left out: the file could not be read from the spool");
                    file.bytes = std::move(*bytes);
                }
                if (_hooks.beforeFile)
                    _hooks.beforeFile(file.name);
                auto parsing = converter->parseTwx2FileFromBytes(
                    PresentationParam::parseFromBytes(std::move(file.bytes), QString::fromStdString(file.name)));
                const PresentationResult result = co_await parsing;
                if (result.answer == FileAnswer::full) {
                    send(WorkerFrames::Full{result.fullReason}.encode());
                } else {
                    send(
                        WorkerFrames::Accepted{result.skipElems, result.chargedBytes, result.answer == FileAnswer::last}
                            .encode());
                    names.push_back(file.name);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                send(WorkerFrames::Refused{describeFailure(failure, file.name)}.encode());
            break;
        }
        case ParentFrameKind::fileBound:
            try {
                converter->limitFiles(WorkerFrames::FileBound::read(frame->payload).maxFiles);
            } catch (const WorkerProtocolError& e) {
                brokeProtocol(e.what());
            }
            break;
        case ParentFrameKind::convert: {
            std::exception_ptr failure;
            try {
                if (_hooks.beforeConvert)
                    _hooks.beforeConvert(names);
                auto converting = converter->convert(PresentationParam::convert());
                const PresentationResult result = co_await converting;
                if (result.presentationData.size() > static_cast<qsizetype>(WorkerFrames::kMaxPresentationBytes))
                    throw Twx2Exception("Failed to output presentation file: the presentation is too large.");
                // The presentation goes out as it is, after its head.
                send(WorkerFrames::Presentation::head(result.presentationData.size()));
                send(result.presentationData);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                send(WorkerFrames::ConvertFailed{describeFailure(failure, {})}.encode());
            break;
        }
        }
    }
}

int runConverterWorker(int argc, char** argv, WorkerHooks hooks)
{
    // The protocol keeps standard output to itself; whatever else writes there (a library's
    // message) goes to the error output instead, a pipe the parent reads into its log.
    const int output = ::dup(STDOUT_FILENO);
    if (output < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 3;
    setWorkerAllocator();
    // With the local zone named in TZ, glibc and Qt read its file once, before the worker shuts
    // itself in, and keep it; without, glibc opens /etc/localtime on every tzset (Qt's local
    // times call it) and Qt looks at it again on each thread.
    if (std::getenv("TZ") == nullptr) {
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        ::setenv("TZ", (':' + (zone.isEmpty() ? QByteArray("UTC") : zone)).constData(), 1);
    }
    int spool = -1;
    pid_t parent = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(kSpoolArgument))
            spool = std::atoi(argv[i] + kSpoolArgument.size());
        else if (argument.starts_with(kParentArgument))
            parent = std::atoi(argv[i] + kParentArgument.size());
    }
    dieWithParent(parent);
    // Root's worker without a pids cgroup runs with a real user that is not its effective one,
    // which Qt otherwise takes for a set-user-ID program and refuses.
    QCoreApplication::setSetuidAllowed(true);
    QCoreApplication app(argc, argv);
    WorkerSession session(STDIN_FILENO, output, std::move(hooks), spool);
    const int exitCode = QCoro::waitFor(session.run());
    // The converter's threads are not waited for: the parent has what it needs.
    std::_Exit(exitCode);
}

/*
 * Runs the presentation generator scripts in a JavaScript runtime and returns the PPTX bytes. The
 * main engine loads the script files once; loadScript skips loading when the script's global
 * already exists. convert hands the model's bytes and JSON text to the engine, starts the
 * generator call, then settles its promise through answer. The addSlides → writeAddedSlides path
 * stages slides across extra writer engines and the main engine. The writers produce slide parts,
 * and the main engine splices them into the archive. _adding, _stagedBinaryData and _writers carry
 * state between these calls. convert and dropAddedSlides reset that state.
 */
#include "presentation/pptxgenjs_script_host.h"

#include "common/log.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"
#include "twx_conv/exceptions.h"

#include <QLocale>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The message channel on which the scripts send their log records to writeScriptLog.
const QString kChannel = QStringLiteral("jslog");
// The result is compared with the text "true", so any other answer makes loadScript load every
// script file.
const QString kLoadCheck = QStringLiteral("(typeof Twx2Conv !== 'undefined' && Twx2Conv !== null)");
// The model arrives as a string that JSON.parse reads: compiling it as an object literal costs
// the engine many times the text's size. Its pictures and points arrive apart, as bytes (see
// extractBinaryData).
const QString kGenerateCall = QStringLiteral("Twx2Conv.generateGiven()");
// %1: whether a new presentation starts; %2: whether the slides take their pictures only, as
// slide writers write their parts.
const QString kAddSlidesCall = QStringLiteral("Twx2Conv.addGiven(%1, %2)");
// Used when no writer engine is running, so the main engine writes every added slide itself.
const QString kWriteAddedCall = QStringLiteral("Twx2Conv.writeAdded()");
// The main engine writes the rest of the presentation while the slide writers write their
// slides; its archive waits for their parts, taken (true) or failed (false).
const QString kWriteAroundPartsCall = QStringLiteral("Twx2Conv.writeAdded(true)");
// %1 is "true" when the writers' parts were handed over, or "false" when a writer failed.
const QString kPartsTakenCall = QStringLiteral("Twx2Conv.partsTaken(%1)");

std::string grouped(qint64 value)
{
    // Uses the English locale's digit grouping; for example, 1234567 becomes "1,234,567".
    return QLocale(QLocale::English).toString(value).toStdString();
}

void writeScriptLog(const nlohmann::ordered_json& message)
{
    // Returns an empty string when the key is missing or its value is not a string, so a missing
    // message still logs with empty text.
    const auto text = [&](const char* key) {
        const auto found = message.find(key);
        return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    const auto level = logLevelByName(text("level"));
    // Anything other than an object, or a level that logLevelByName does not know, is logged as a
    // warning with the whole message and then dropped.
    if (!message.is_object() || !level) {
        Log::warn("Script log message without a known level.", [&] { return message; });
        return;
    }
    std::optional<Log::Data> data;
    // A null or missing data field is passed on as no data at all.
    if (const auto found = message.find("data"); found != message.end() && !found->is_null())
        data = *found;
    Log::log(*level, text("message"), data);
}

} // namespace

// Every engine evaluates these files in this order; each one relies on those before it.
const QStringList PptxgenjsScriptHost::kScriptKeys = {
    QStringLiteral("packages/twx_conv/src/presentation/js/polyfill.min.js"),
    QStringLiteral("packages/twx_conv/src/presentation/js/jszip.min.js"),
    QStringLiteral("packages/twx_conv/src/presentation/js/pptxgen.js"),
    QStringLiteral("packages/twx_conv/src/presentation/js/twx_conv.js"),
};

// _writers gets a factory for writer engines; each new engine queues every script file and
// forwards its log channel, just as the main engine does.
PptxgenjsScriptHost::PptxgenjsScriptHost(std::unique_ptr<JavascriptRuntimeWrapper> runtime, TextAssetReader& assets,
                                         std::chrono::milliseconds promiseLimit, int slideWriters, Clock clock)
    : _runtime(std::move(runtime)),
      _assets(assets),
      _promiseLimit(promiseLimit),
      _clock(std::move(clock)),
      _writers(slideWriters, [this] {
          auto writer = getRuntime();
          for (const QString& key : kScriptKeys)
              writer->queueScript(QueuedScript{.code = _assets.readText(key)});
          writer->onMessage(kChannel, writeScriptLog);
          return writer;
      })
{
}

// The engines are closed while this host is still whole: the work waiting on them ends here.
// None is waited for: each ends on its own thread.
PptxgenjsScriptHost::~PptxgenjsScriptHost()
{
    _runtime->close();
    _writers.clear();
}

QCoro::Task<> PptxgenjsScriptHost::init()
{
    co_await loadScript();
}

QCoro::Task<> PptxgenjsScriptHost::loadScript()
{
    // Copied into a local first, following the rule that each call taking a class value gets its
    // own statement.
    const QString loadCheck = kLoadCheck;
    auto checking = _runtime->evaluateAsync(loadCheck);
    const JsEvaluationResult check = co_await checking;
    // The scripts are already present, so loading is skipped; the log handler is registered only
    // on the first full load.
    if (!check.isError && check.stringResult == QLatin1String("true")) {
        Log::debug("loaded JavaScipt files.");
        _loaded = true;
        co_return;
    }
    Log::debug("Start loading scripts.");
    for (const QString& key : kScriptKeys) {
        const QString script = _assets.readText(key);
        auto evaluation = _runtime->evaluateAsync(script);
        const JsEvaluationResult result = co_await evaluation;
        // The first script that fails stops the loading; the exception names its key and the
        // engine's message.
        if (result.isError) {
            Log::error("Runtime threw an error while loading the script.", [&] {
                return Log::Data{{"result", result.stringResult.toStdString()}};
            });
            throw LibraryInitializeException("Failed to load library. (" + key.toStdString() + ": " +
                                             result.stringResult.toStdString() + ")");
        }
        Log::debug("loaded JavaScript file.", [&] { return Log::Data{{"filename", key.toStdString()}}; });
    }
    Log::debug("Finish loading the script.");
    // The handler is attached only after every script has loaded, so only scripts that loaded in
    // full send log records.
    _runtime->onMessage(kChannel, writeScriptLog);
    _loaded = true;
}

// GCC 12 destroys temporaries of a co_await expression twice (argument copies among them), so
// every call that takes a class value is made in a statement of its own and its task awaited.
QCoro::Task<QByteArray> PptxgenjsScriptHost::convert(QString json)
{
    // Splits the pictures and points out of the text as bytes. json is then emptied, so the full
    // text is not kept alive while the conversion is awaited.
    PresentationBinaryData model = extractBinaryData(json);
    json = QString();
    auto converting = convert(std::move(model));
    QByteArray bytes = co_await converting;
    co_return bytes;
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::convert(PresentationBinaryData model)
{
    // Ensures the scripts are loaded each time. It also drops any slides staged by addSlides,
    // since a conversion replaces that state.
    co_await loadScript();
    _adding = false;
    _writers.clear();
    if (Log::isEnabled(LogLevel::debug))
        Log::debug("Presentation JSON size: " + grouped(model.json.size()) + " bytes.");

    // The bytes are handed over before the model text, and both arrive before the generator call
    // that reads them.
    auto handingBinaryData = _runtime->setBinaryData(std::move(model.binaryData));
    co_await handingBinaryData;
    const QString modelGlobal = SlideWriters::kModelGlobal;
    auto handingModel = _runtime->setGlobalText(modelGlobal, std::move(model.json));
    co_await handingModel;
    auto generating = generate(kGenerateCall, _promiseLimit);
    QByteArray bytes = co_await generating;
    co_return bytes;
}

// Returns false, and stages nothing, until a load has completed. The script is queued without
// being awaited, and its failures surface later through takeQueuedFailure in writeAddedSlides.
bool PptxgenjsScriptHost::addSlides(PresentationBinaryData slides)
{
    // Queued behind the scripts' loading only once it is known to have ended.
    if (!_loaded)
        return false;
    const bool first = !_adding;
    _adding = true;
    if (first) {
        // Files staged and never written leave nothing behind.
        _writers.clear();
        _stagedBinaryData = 0;
    }
    // Each batch's bytes are numbered after all bytes staged before it; for example, batches of 3
    // and 2 start at 0 and 3, and the total becomes 5.
    const qsizetype firstBinaryData = std::exchange(_stagedBinaryData, _stagedBinaryData + slides.binaryData.size());
    // The writers take what they will write themselves, and the rest, returned as main, goes to
    // the main engine.
    SlideWriters::MainPart main = _writers.stage(slides, firstBinaryData);
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    _runtime->queueScript(QueuedScript{.code = kAddSlidesCall.arg(flag(first), flag(main.picturesOnly)),
                                       .globalName = SlideWriters::kModelGlobal,
                                       .globalText = std::move(main.json),
                                       .binaryData = std::move(slides.binaryData),
                                       .freshBinaryData = first});
    return true;
}

void PptxgenjsScriptHost::dropAddedSlides()
{
    // Clearing _adding makes the next addSlides start a new presentation.
    _adding = false;
    _writers.clear();
}

std::chrono::milliseconds PptxgenjsScriptHost::remaining(std::chrono::steady_clock::time_point deadline) const
{
    // Rounds up to whole milliseconds and never goes below zero; for example, 1.2 ms left gives 2
    // ms, and a passed deadline gives 0.
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(deadline - _clock()));
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::writeAddedSlides()
{
    // Any addSlides after this call starts a new presentation.
    _adding = false;
    // One limit for the whole write, whatever number of engines it waits for.
    const auto deadline = _clock() + _promiseLimit;
    // Waits, within the limit, for the queued addGiven scripts and returns the first failure among
    // them, if any.
    auto taking = _runtime->takeQueuedFailure(remaining(deadline));
    std::optional<QString> failure = co_await taking;
    if (failure) {
        _writers.clear();
        throwAddFailure(*failure);
    }
    // When running() reports zero writers, the main engine already holds every slide and writes
    // the file alone.
    if (_writers.running() == 0) {
        auto generating = generate(kWriteAddedCall, remaining(deadline));
        QByteArray bytes = co_await generating;
        co_return bytes;
    }
    // Handed over at once: the main engine writes while the writers finish.
    auto calling = _runtime->evaluateAsync(kWriteAroundPartsCall);
    // The pending jobs are started alongside the call, so its promise can progress while the
    // writers are awaited.
    auto running = _runtime->executePendingJob();
    // Each wait is awaited whatever comes of the others (a close ends them all).
    std::exception_ptr waitFailure;
    const auto keep = [&waitFailure] {
        if (!waitFailure)
            waitFailure = std::current_exception();
    };
    std::optional<SlideWriters::Spliced> slides;
    try {
        // Each writer gets only the time left on the shared deadline, not a fresh limit.
        auto writing = _writers.take([this, deadline] { return remaining(deadline); });
        slides = co_await writing;
    } catch (...) {
        // Only the first exception is kept; later ones are dropped, so every wait still gets
        // awaited.
        keep();
    }
    JsEvaluationResult evaluated;
    try {
        evaluated = co_await calling;
    } catch (...) {
        keep();
    }
    try {
        co_await running;
    } catch (...) {
        keep();
    }
    if (waitFailure)
        std::rethrow_exception(waitFailure);
    // slides is set here, since a failure of take would already have been rethrown above.
    failure = std::move(slides->failure);
    if (!failure) {
        auto handing = _runtime->setSlideParts(std::move(slides->parts));
        co_await handing;
    }
    // The main engine is told either way, so its archive stops waiting for the writers' parts.
    auto taken =
        _runtime->evaluateAsync(kPartsTakenCall.arg(failure ? QStringLiteral("false") : QStringLiteral("true")));
    co_await taken;
    // The jobs are run so the engine acts on partsTaken before its promise is settled.
    auto finishing = _runtime->executePendingJob();
    co_await finishing;
    if (failure) {
        // The main engine's write ends too, failed, before the engine is used again.
        try {
            // A rejection is expected here and ignored; the writer's failure is what gets thrown.
            auto ending = _runtime->handlePromise(evaluated, remaining(deadline));
            co_await ending;
        } catch (const JavascriptRejectionError&) {
        }
        throwAddFailure(*failure);
    }
    // Settles the promise of the writeAdded(true) call started above, within the time left.
    auto answering = answer(evaluated, remaining(deadline));
    QByteArray bytes = co_await answering;
    co_return bytes;
}

void PptxgenjsScriptHost::throwAddFailure(const QString& failure)
{
    Log::error("Runtime threw an error while adding slides.", [&] {
        return Log::Data{{"result", failure.toStdString()}};
    });
    throw LibraryProcessException("Failed to generate presentation file. (" + failure.toStdString() + ")");
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::generate(QString call, std::chrono::milliseconds limit)
{
    // Evaluating the call starts the script, running the pending jobs moves its promise on, and
    // answer then waits for it to settle.
    auto calling = _runtime->evaluateAsync(std::move(call));
    const JsEvaluationResult evaluated = co_await calling;
    auto running = _runtime->executePendingJob();
    co_await running;
    auto answering = answer(evaluated, limit);
    QByteArray bytes = co_await answering;
    co_return bytes;
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::answer(JsEvaluationResult evaluated, std::chrono::milliseconds limit)
{
    // An error result becomes a LibraryProcessException that carries the engine's message.
    auto waiting = _runtime->handlePromise(evaluated, limit);
    const JsEvaluationResult settled = co_await waiting;
    if (settled.isError) {
        Log::error("Runtime threw an error while process the script.", [&] {
            return Log::Data{{"result", settled.stringResult.toStdString()}};
        });
        throw LibraryProcessException("Failed to generate presentation file. (" + settled.stringResult.toStdString() +
                                      ")");
    }

    // This token means the bytes are held by the runtime and fetched with takeResult, not sent as
    // text.
    if (settled.stringResult == QStringView(kResultToken)) {
        auto taking = _runtime->takeResult();
        QByteArray bytes = co_await taking;
        if (Log::isEnabled(LogLevel::debug))
            Log::debug("Presentation file size: " + grouped(bytes.size()) + " bytes.");
        co_return bytes;
    }
    QStringView text = settled.stringResult;
    // Surrounding double quotes are stripped only when both are there; for example, the six
    // characters "abcd" including their quotes become abcd.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    Log::debug("get base64 result.", [&] { return Log::Data{{"size", text.size()}}; });

    // AbortOnBase64DecodingErrors turns any character that is not base64 into a failed result, and
    // a failed result is thrown as invalid_argument.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::invalid_argument("The generator's answer is not base64 text.");
    if (Log::isEnabled(LogLevel::debug))
        Log::debug("Presentation file size: " + grouped(decoded.decoded.size()) + " bytes.");
    co_return std::move(decoded.decoded);
}

std::unique_ptr<PptxgenjsScriptHost> getPptxgenjs(std::unique_ptr<JavascriptRuntimeWrapper> runtime, int slideWriters)
{
    // Built with the application's asset reader and the default promise limit; slideWriters sets
    // the number of writer engines.
    auto host = std::make_unique<PptxgenjsScriptHost>(std::move(runtime), TextAssetReader::application(),
                                                      PptxgenjsScriptHost::kDefaultPromiseLimit, slideWriters);
    Log::debug("PptxgenjsScriptHost was created.");
    return host;
}

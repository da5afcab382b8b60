#include "presentation/pptxgenjs_script_host.h"

#include "common/log.h"
#include "presentation/model_json_parts.h"
#include "presentation/pptxgenjs_script_host_binary_data.h"
#include "twx_conv/exceptions.h"

#include <QLocale>

#include <algorithm>

namespace {

const QString kChannel = QStringLiteral("jslog");
const QString kLoadCheck = QStringLiteral("(typeof Twx2Conv !== 'undefined' && Twx2Conv !== null)");
const QString kModelGlobal = QStringLiteral("__twxPresentationJson");
// The model arrives as a string that JSON.parse reads: compiling it as an object literal costs
// the engine many times the text's size. The global is cleared so the text can be collected.
// Its pictures and points arrive apart, as bytes (see extractBinaryData).
const QString kGenerateCall =
    QStringLiteral("(function () { var text = __twxPresentationJson; __twxPresentationJson = undefined;"
                   " return Twx2Conv.generate(JSON.parse(text)); })()");
// %1: whether a new presentation starts; %2: whether the slides take their pictures only, as
// slide writers write their parts.
const QString kAddSlidesCall =
    QStringLiteral("(function () { var text = __twxPresentationJson; __twxPresentationJson = undefined;"
                   " Twx2Conv.addSlides(JSON.parse(text), %1, %2); })()");
const QString kWriteAddedCall = QStringLiteral("Twx2Conv.writeAdded()");
// A slide writer's file: written as a presentation of its own, whose slide parts the writer
// keeps; it tells when it is done, written or not.
const QString kWriterChannel = QStringLiteral("twxwriter");
const QString kWriteFileCall =
    QStringLiteral("(function () { var text = __twxPresentationJson; __twxPresentationJson = undefined;"
                   " var done = function () { sendMessage('twxwriter', '{}'); };"
                   " try { return Twx2Conv.generate(JSON.parse(text)).then(function (value) { done(); return value; },"
                   " function (error) { done(); throw error; }); } catch (error) { done(); throw error; } })()");

std::string grouped(qint64 value)
{
    return QLocale(QLocale::English).toString(value).toStdString();
}

void writeScriptLog(const nlohmann::ordered_json& message)
{
    const auto text = [&](const char* key) {
        const auto found = message.find(key);
        return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    const auto level = logLevelByName(text("level"));
    if (!message.is_object() || !level) {
        Log::warn("Script log message without a known level.", [&] { return message; });
        return;
    }
    std::optional<Log::Data> data;
    if (const auto found = message.find("data"); found != message.end() && !found->is_null())
        data = *found;
    Log::log(*level, text("message"), data);
}

} // namespace

const QStringList PptxgenjsScriptHost::kScriptKeys = {
    QStringLiteral("packages/twx_conv/src/presentation/js/polyfill.min.js"),
    QStringLiteral("packages/twx_conv/src/presentation/js/jszip.min.js"),
    QStringLiteral("packages/twx_conv/src/presentation/js/pptxgen.js"),
    QStringLiteral("packages/twx_conv/src/presentation/js/twx_conv.js"),
};

PptxgenjsScriptHost::PptxgenjsScriptHost(std::unique_ptr<JavascriptRuntimeWrapper> runtime, TextAssetReader& assets,
                                         std::chrono::milliseconds promiseLimit, int slideWriters, Clock clock)
    : _runtime(std::move(runtime)),
      _assets(assets),
      _promiseLimit(promiseLimit),
      _clock(std::move(clock)),
      _slideWriterCount(slideWriters)
{
}

// The engines are closed while this host is still whole: the work waiting on them ends here.
// None is waited for: each ends on its own thread.
PptxgenjsScriptHost::~PptxgenjsScriptHost()
{
    _runtime->close();
    endWriters();
}

QCoro::Task<> PptxgenjsScriptHost::init()
{
    co_await loadScript();
}

QCoro::Task<> PptxgenjsScriptHost::loadScript()
{
    const QString loadCheck = kLoadCheck;
    auto checking = _runtime->evaluateAsync(loadCheck);
    const JsEvaluationResult check = co_await checking;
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
    _runtime->onMessage(kChannel, writeScriptLog);
    _loaded = true;
}

// GCC 12 destroys temporaries of a co_await expression twice (argument copies among them), so
// every call that takes a class value is made in a statement of its own and its task awaited.
QCoro::Task<QByteArray> PptxgenjsScriptHost::convert(QString json)
{
    PresentationBinaryData model = extractBinaryData(json);
    json = QString();
    auto converting = convert(std::move(model));
    QByteArray bytes = co_await converting;
    co_return bytes;
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::convert(PresentationBinaryData model)
{
    co_await loadScript();
    _adding = false;
    endWriters();
    if (Log::isEnabled(LogLevel::debug))
        Log::debug("Presentation JSON size: " + grouped(model.json.size()) + " bytes.");

    auto handingBinaryData = _runtime->setBinaryData(std::move(model.binaryData));
    co_await handingBinaryData;
    const QString modelGlobal = kModelGlobal;
    auto handingModel = _runtime->setGlobalText(modelGlobal, std::move(model.json));
    co_await handingModel;
    auto generating = generate(kGenerateCall, _promiseLimit);
    QByteArray bytes = co_await generating;
    co_return bytes;
}

bool PptxgenjsScriptHost::addSlides(PresentationBinaryData slides)
{
    // Queued behind the scripts' loading only once it is known to have ended.
    if (!_loaded)
        return false;
    const bool first = !_adding;
    _adding = true;
    if (first) {
        // Files staged and never written leave nothing behind.
        endWriters();
        _stagedBinaryData = 0;
        _mainShapes = 0;
    }
    const bool toWriter = _slideWriterCount > 0 && (slides.shapes >= kWriterShapes || _mainShapes >= kMainEngineShapes);
    if (toWriter) {
        // A writer's heap grows with the shapes it holds: a heavy file's slides are spread over
        // the writers in parts of about kWriterPartShapes shapes.
        const qsizetype partCount = std::max<qsizetype>(
            1, std::min((slides.shapes + kWriterPartShapes - 1) / kWriterPartShapes, slides.slides));
        const QStringList parts = partCount > 1
                                      ? modelJsonParts(slides.json, (slides.slides + partCount - 1) / partCount)
                                      : QStringList{slides.json};
        qsizetype left = slides.slides;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const qsizetype partSlides = i + 1 < parts.size() ? (slides.slides + partCount - 1) / partCount : left;
            left -= partSlides;
            const std::size_t writer = pickWriter();
            // Its slide parts are kept under its place among the parts staged.
            _writers[writer].runtime->queueScript(QueuedScript{.code = kWriteFileCall,
                                                               .globalName = kModelGlobal,
                                                               .globalText = parts[i],
                                                               .binaryData = slides.binaryData,
                                                               .freshBinaryData = true,
                                                               .firstIndex = _stagedBinaryData,
                                                               .settles = true,
                                                               .part = static_cast<int>(_staged.size())});
            ++_writers[writer].waiting;
            _staged.push_back({writer, partSlides});
        }
    } else {
        _staged.push_back({std::nullopt, slides.slides});
        _mainShapes += slides.shapes;
    }
    _stagedBinaryData += slides.binaryData.size();
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    _runtime->queueScript(
        QueuedScript{.code = kAddSlidesCall.arg(flag(first), flag(toWriter)),
                     .globalName = kModelGlobal,
                     // The writers write the other objects.
                     .globalText = toWriter ? modelJsonPicturesOnly(slides.json) : std::move(slides.json),
                     .binaryData = std::move(slides.binaryData),
                     .freshBinaryData = first});
    return true;
}

// A writer loads its scripts while the main engine adds the file; one that fails to fails the
// write.
std::size_t PptxgenjsScriptHost::pickWriter()
{
    const auto idle = std::find_if(_writers.begin(), _writers.end(), [](const Writer& w) { return w.waiting == 0; });
    if (idle != _writers.end())
        return static_cast<std::size_t>(idle - _writers.begin());
    if (_writers.size() >= static_cast<std::size_t>(_slideWriterCount)) {
        const auto least = std::min_element(_writers.begin(), _writers.end(),
                                            [](const Writer& a, const Writer& b) { return a.waiting < b.waiting; });
        return static_cast<std::size_t>(least - _writers.begin());
    }
    const std::size_t index = _writers.size();
    _writers.push_back({getRuntime(), 0});
    JavascriptRuntimeWrapper& writer = *_writers.back().runtime;
    for (const QString& key : kScriptKeys)
        writer.queueScript(QueuedScript{.code = _assets.readText(key)});
    writer.keepSlidePartsOnly();
    writer.onMessage(kChannel, writeScriptLog);
    // The writers live only as long as this host, and each handler as long as its writer.
    writer.onMessage(kWriterChannel, [this, index](const nlohmann::ordered_json&) {
        if (index < _writers.size() && _writers[index].waiting > 0)
            --_writers[index].waiting;
    });
    return index;
}

void PptxgenjsScriptHost::dropAddedSlides()
{
    _adding = false;
    endWriters();
}

void PptxgenjsScriptHost::endWriters()
{
    _staged.clear();
    // Each closes as it goes, and ends on its own thread.
    _writers.clear();
}

std::chrono::milliseconds PptxgenjsScriptHost::remaining(std::chrono::steady_clock::time_point deadline) const
{
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(deadline - _clock()));
}

QCoro::Task<PptxgenjsScriptHost::SlideParts> PptxgenjsScriptHost::takeSlideParts(
    std::chrono::steady_clock::time_point deadline)
{
    SlideParts slides;
    QMap<int, QStringList> written;
    for (const Writer& writer : _writers) {
        auto taking = writer.runtime->takeQueuedFailure(remaining(deadline));
        slides.failure = co_await taking;
        if (slides.failure)
            break;
        auto parts = writer.runtime->takeSlideParts();
        written.insert(co_await parts);
    }
    const std::vector<StagedPart> staged = _staged;
    // Their heaps go before the archive is written.
    endWriters();
    if (slides.failure)
        co_return slides;
    for (std::size_t part = 0; part < staged.size(); ++part) {
        if (!staged[part].writer) {
            // Null parts: the main engine's own.
            slides.parts.resize(slides.parts.size() + staged[part].slides);
            continue;
        }
        const QStringList parts = written.value(static_cast<int>(part));
        if (parts.size() != staged[part].slides) {
            slides.failure = QStringLiteral("A slide writer wrote %1 slide parts for staged part %2 of %3 slides.")
                                 .arg(parts.size())
                                 .arg(part + 1)
                                 .arg(staged[part].slides);
            co_return slides;
        }
        slides.parts += parts;
    }
    co_return slides;
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::writeAddedSlides()
{
    _adding = false;
    // One limit for the whole write, whatever number of engines it waits for.
    const auto deadline = _clock() + _promiseLimit;
    auto taking = _runtime->takeQueuedFailure(remaining(deadline));
    std::optional<QString> failure = co_await taking;
    if (failure) {
        endWriters();
    } else if (!_writers.empty()) {
        auto writing = takeSlideParts(deadline);
        SlideParts slides = co_await writing;
        failure = std::move(slides.failure);
        if (!failure) {
            auto handing = _runtime->setSlideParts(std::move(slides.parts));
            co_await handing;
        }
    }
    if (failure) {
        Log::error("Runtime threw an error while adding slides.", [&] {
            return Log::Data{{"result", failure->toStdString()}};
        });
        throw LibraryProcessException("Failed to generate presentation file. (" + failure->toStdString() + ")");
    }
    auto generating = generate(kWriteAddedCall, remaining(deadline));
    QByteArray bytes = co_await generating;
    co_return bytes;
}

QCoro::Task<QByteArray> PptxgenjsScriptHost::generate(QString call, std::chrono::milliseconds limit)
{
    auto calling = _runtime->evaluateAsync(std::move(call));
    const JsEvaluationResult evaluated = co_await calling;
    auto running = _runtime->executePendingJob();
    co_await running;
    auto waiting = _runtime->handlePromise(evaluated, limit);
    const JsEvaluationResult settled = co_await waiting;
    if (settled.isError) {
        Log::error("Runtime threw an error while process the script.", [&] {
            return Log::Data{{"result", settled.stringResult.toStdString()}};
        });
        throw LibraryProcessException("Failed to generate presentation file. (" + settled.stringResult.toStdString() +
                                      ")");
    }

    if (settled.stringResult == QStringView(kResultToken)) {
        auto taking = _runtime->takeResult();
        QByteArray bytes = co_await taking;
        if (Log::isEnabled(LogLevel::debug))
            Log::debug("Presentation file size: " + grouped(bytes.size()) + " bytes.");
        co_return bytes;
    }
    QStringView text = settled.stringResult;
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    Log::debug("get base64 result.", [&] { return Log::Data{{"size", text.size()}}; });

    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::invalid_argument("The generator's answer is not base64 text.");
    if (Log::isEnabled(LogLevel::debug))
        Log::debug("Presentation file size: " + grouped(decoded.decoded.size()) + " bytes.");
    co_return std::move(decoded.decoded);
}

std::unique_ptr<PptxgenjsScriptHost> getPptxgenjs(std::unique_ptr<JavascriptRuntimeWrapper> runtime, int slideWriters)
{
    auto host = std::make_unique<PptxgenjsScriptHost>(std::move(runtime), TextAssetReader::application(),
                                                      PptxgenjsScriptHost::kDefaultPromiseLimit, slideWriters);
    Log::debug("PptxgenjsScriptHost was created.");
    return host;
}

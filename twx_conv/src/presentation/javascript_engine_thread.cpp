/*
 * Runs one QJSEngine on its own thread and serves the host functions that scripts reach through
 * the global `twxHost`. setUp must run first: it creates the engine, exposes this object, and
 * evaluates the bootstrap, whose returned function hooks a promise's `then` to call settle.
 * evaluate stores promise results under increasing ids. awaitPromise moves such an id to a
 * callback in _pending, which settle later calls. Queued scripts share _unsettled and
 * _queuedFailure with whenQueuedSettled. writeZip either packs entries from script values, binary
 * data and given slide parts, or, in keep mode, stores slide texts under a token that a settled
 * queued script moves into _keptSlideParts.
 */
#include "presentation/javascript_engine_thread.h"

#include "common/log.h"
#include "presentation/path_points_xml.h"
#include "presentation/script_compiler_log.h"
#include "presentation/zip_writer.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QMap>
#include <QRegularExpression>
#include <QTimerEvent>

namespace {

// Installed before any script: the message function of the channels and the promise hook.
constexpr auto kBootstrap = R"JS(
(function (global) {
    global.sendMessage = function (channel, text) { twxHost.postMessage(String(channel), String(text)); };
    return function (promise, id) {
        promise.then(function (value) { twxHost.settle(id, false, value); },
                     function (error) { twxHost.settle(id, true, error); });
    };
})(this)
)JS";

// Any object with a callable `then` counts, not only native promises, so evaluate keeps such
// values for awaitPromise.
bool isThenable(const QJSValue& value)
{
    return value.isObject() && value.property(QStringLiteral("then")).isCallable();
}

} // namespace

JavascriptEngineThread::JavascriptEngineThread() = default;

// When setUp never ran, _handle and _engine are null; the check covers the handle and deleting a
// null engine does nothing.
JavascriptEngineThread::~JavascriptEngineThread()
{
    // Script values must go before their engine.
    _timers = QJSValue();
    _awaitPromise = QJSValue();
    _promises.clear();
    // Nobody interrupts an engine that is going.
    if (_handle)
        _handle->publish(nullptr);
    delete _engine;
}

void JavascriptEngineThread::setUp(std::shared_ptr<JavascriptEngineHandle> handle)
{
    _handle = std::move(handle);
    silenceScriptCompilerLog();
    _engine = new QJSEngine;
    _engine->installExtensions(QJSEngine::ConsoleExtension);
    // Without C++ ownership, the engine could delete this object when the script wrapper made on
    // the next line is garbage-collected.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    _engine->globalObject().setProperty(QStringLiteral("twxHost"), _engine->newQObject(this));
    // The bootstrap's value is its inner function (promise, id), kept as _awaitPromise; it is
    // evaluated after `twxHost` exists, which its callbacks call.
    _awaitPromise = _engine->evaluate(QString::fromUtf8(kBootstrap));
    // Published last, so the handle offers the engine for interruption only once it is fully set
    // up.
    _handle->publish(_engine);
}

JsEvaluationResult JavascriptEngineThread::evaluate(const QString& code)
{
    QStringList stackTrace;
    const QJSValue value = _engine->evaluate(code, QString(), 1, &stackTrace);
    JsEvaluationResult result;
    // A script that throws a value that is not an Error, such as a string, yields that value
    // itself, so a filled stack trace also marks the error.
    result.isError = value.isError() || !stackTrace.isEmpty();
    result.stringResult = value.toString();
    if (!result.isError && isThenable(value)) {
        // Ids start at 1, so 0 always means "no promise"; the value stays in _promises until
        // awaitPromise takes it or an interrupt clears it.
        result.promiseId = _nextPromiseId++;
        _promises.insert(result.promiseId, value);
    }
    return result;
}

void JavascriptEngineThread::setGlobalText(const QString& name, const QString& text)
{
    _engine->globalObject().setProperty(name, QJSValue(text));
}

void JavascriptEngineThread::setBinaryData(QList<QByteArray> data)
{
    _binaryData = std::move(data);
    _firstIndex = 0;
    _slideParts.clear();
}

void JavascriptEngineThread::runQueued(QueuedScript script)
{
    // Queued before the engine was retired: its owner waits for it no more.
    if (_handle->retired())
        return;
    // Fresh data restarts the numbering: with firstIndex 5, index 5 is entry 0. Otherwise entries
    // continue the numbering, so with three entries present the new ones are 3, 4 and so on.
    if (script.freshBinaryData) {
        _binaryData = std::move(script.binaryData);
        _firstIndex = script.firstIndex;
    } else {
        _binaryData.append(std::move(script.binaryData));
    }
    if (!script.globalName.isEmpty())
        setGlobalText(script.globalName, script.globalText);
    script.globalText = QString();
    const JsEvaluationResult result = evaluate(script.code);
    // Only the first failure since the last answer is kept; later ones are dropped.
    const auto fail = [this](const QString& text) {
        if (!_queuedFailure)
            _queuedFailure = text;
    };
    if (result.isError)
        fail(result.stringResult);
    // Error results always have promiseId 0, so a failing script ends here too, and so does any
    // script not marked `settles`.
    if (!script.settles || result.promiseId == 0)
        return;
    // Counted before awaiting, so answerSettled, which the callback calls, waits for this promise.
    ++_unsettled;
    awaitPromise(result.promiseId, [this, fail, part = script.part](JsSettlement settlement) {
        // A rejection fails the script. A fulfilment whose text is a keepSlideParts token moves
        // that archive's slide texts under `part`; with part -1 or an unknown text nothing is
        // kept.
        if (settlement.outcome != JsSettlement::Outcome::fulfilled)
            fail(settlement.text);
        else if (part >= 0 && _archiveParts.contains(settlement.text))
            _keptSlideParts.insert(part, _archiveParts.take(settlement.text));
        --_unsettled;
        answerSettled();
    });
}

void JavascriptEngineThread::whenQueuedSettled(std::function<void(std::optional<QString>)> answer)
{
    _settledAnswers.push_back(std::move(answer));
    answerSettled();
}

void JavascriptEngineThread::answerSettled()
{
    if (_unsettled > 0 || _settledAnswers.empty())
        return;
    // The list is swapped out before any answer runs, so an answer that calls whenQueuedSettled
    // again starts a new list. The failure goes only to the first waiter: with two waiters and
    // failure "x", the first gets "x" and the second nothing.
    const auto answers = std::exchange(_settledAnswers, {});
    answers.front()(std::exchange(_queuedFailure, std::nullopt));
    for (auto answer = answers.begin() + 1; answer != answers.end(); ++answer)
        (*answer)(std::nullopt);
}

int JavascriptEngineThread::binaryDataSize(int index) const
{
    return static_cast<int>(binaryData(index).size());
}

QByteArray JavascriptEngineThread::binaryData(int index) const
{
    // Indexes are absolute; QList::value gives an empty array for any position outside the list,
    // including negative ones, so binaryDataSize answers 0 there.
    return _binaryData.value(index - _firstIndex);
}

QByteArray JavascriptEngineThread::takeBinaryData(int index)
{
    const qsizetype at = index - _firstIndex;
    if (at < 0 || at >= _binaryData.size())
        return {};
    // The slot stays in place, emptied, so the other indexes keep their positions; taking the same
    // index again gives empty bytes.
    return std::exchange(_binaryData[at], QByteArray());
}

void JavascriptEngineThread::runPendingJobs()
{
    QCoreApplication::sendPostedEvents();
}

void JavascriptEngineThread::awaitPromise(quint64 promiseId, std::function<void(JsSettlement)> done)
{
    // Taken, so each id can be awaited once; an id never issued, already awaited or cleared by an
    // interrupt is rejected at once, with `done` called before this returns.
    const QJSValue promise = _promises.take(promiseId);
    if (promise.isUndefined()) {
        done(JsSettlement{JsSettlement::Outcome::rejected, QStringLiteral("Unknown promise.")});
        return;
    }
    _pending.insert(promiseId, std::move(done));
    // The id travels as a JavaScript number, a double, and settle turns it back into an integer.
    _awaitPromise.call({promise, QJSValue(static_cast<double>(promiseId))});
}

void JavascriptEngineThread::settle(double promiseId, bool rejected, const QJSValue& value)
{
    using Outcome = JsSettlement::Outcome;
    // An id no longer pending, for example after recoverFromInterrupt cleared _pending, is
    // ignored.
    const auto done = _pending.take(static_cast<quint64>(promiseId));
    if (done)
        done(JsSettlement{rejected ? Outcome::rejected : Outcome::fulfilled, value.toString()});
}

void JavascriptEngineThread::recoverFromInterrupt()
{
    for (auto timer = _scriptTimers.cbegin(); timer != _scriptTimers.cend(); ++timer)
        killTimer(timer.key());
    _scriptTimers.clear();
    _timerByScriptId.clear();
    // Waiting callbacks are dropped without being called, so nothing waiting through awaitPromise
    // hears from here.
    _pending.clear();
    _promises.clear();
    _engine->setInterrupted(false);
    // The promises of queued scripts were dropped with the others.
    if (_unsettled > 0) {
        _unsettled = 0;
        if (!_queuedFailure)
            _queuedFailure = QStringLiteral("A queued script was interrupted before its promise settled.");
    }
    answerSettled();
}

void JavascriptEngineThread::setTimer(int id, int milliseconds, bool repeat)
{
    // Negative delays become 0. startTimer answers 0 when it cannot start a timer; nothing is
    // recorded then and the script timer never fires.
    const int timerId = startTimer(std::max(0, milliseconds), Qt::PreciseTimer);
    if (timerId == 0)
        return;
    // Kept under both ids: timerEvent looks up by Qt id, clearTimer by script id.
    _scriptTimers.insert(timerId, Timer{id, repeat});
    _timerByScriptId.insert(id, timerId);
}

void JavascriptEngineThread::clearTimer(int id)
{
    // An unknown script id takes 0, which is never a started timer id.
    const int timerId = _timerByScriptId.take(id);
    if (timerId == 0)
        return;
    killTimer(timerId);
    _scriptTimers.remove(timerId);
}

void JavascriptEngineThread::postMessage(const QString& channel, const QString& text)
{
    emit messagePosted(channel, text);
}

namespace {

// N of "ppt/slides/slide<N>.xml", or 0.
int slideNumber(const QString& name)
{
    // Leading zeros and other folders do not match: "ppt/slides/slide12.xml" gives 12,
    // "ppt/slides/slide01.xml" and "ppt/slides/_rels/slide1.xml.rels" give 0.
    static const QRegularExpression part(QStringLiteral("^ppt/slides/slide([1-9][0-9]*)\\.xml$"));
    const QRegularExpressionMatch match = part.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

QString JavascriptEngineThread::writeZip(const QJSValue& entries)
{
    if (_keepSlideParts)
        return keepSlideParts(entries);
    ZipWriter writer;
    const int count = entries.property(QStringLiteral("length")).toInt();
    qsizetype slides = 0;
    try {
        for (int i = 0; i < count; ++i) {
            const QJSValue entry = entries.property(static_cast<quint32>(i));
            const QString name = entry.property(QStringLiteral("name")).toString();
            // Adds 1 for each entry that is a slide part.
            slides += slideNumber(name) > 0;
            const auto member = [&](const char* key) { return entry.property(QLatin1String(key)); };
            if (member("dir").toBool()) {
                writer.addDirectory(name);
            } else if (const QJSValue text = member("text"); text.isString()) {
                // Encoded and given its points on the packing threads, which only read the
                // binary data: nothing else touches it until the archive is finished.
                writer.addFileMadeLater(
                    name,
                    [this, xml = entryText(name, text.toString())] {
                        return writePathPoints(xml.toUtf8(), [this](int i) { return binaryData(i); });
                    },
                    true);
            } else if (const QJSValue index = member("binaryData"); index.isNumber()) {
                // The bytes are taken, so a second entry naming the same index gets empty content.
                writer.addFile(name, takeBinaryData(index.toInt()), false);
            } else if (const QJSValue base64 = member("base64"); base64.isString()) {
                writer.addFile(name, QByteArray::fromBase64(base64.toString().toLatin1()), false);
            } else if (const QJSValue bytes = member("bytes"); bytes.isObject()) {
                writer.addFile(name, _engine->fromScriptValue<QByteArray>(bytes), false);
            } else {
                // The script sees the TypeError when writeZip returns; entries added so far are
                // dropped with the writer.
                _engine->throwError(QJSValue::TypeError, QStringLiteral("ZIP entry without content: ") + name);
                return {};
            }
        }
        // Parts given for slides the archive does not hold were meant for another presentation.
        if (!_slideParts.isEmpty() && slides != _slideParts.size())
            throw ZipWriteError("Slide parts were given for " + std::to_string(_slideParts.size()) +
                                " slides; the presentation holds " + std::to_string(slides) + ".");
        // Binary data and slide parts are dropped only when the archive was written; after an
        // error they remain.
        _result = writer.finish();
        _binaryData.clear();
        _slideParts.clear();
    } catch (const ZipWriteError& error) {
        _engine->throwError(QJSValue::RangeError, QString::fromStdString(error.what()));
        return {};
    }
    return QString::fromUtf16(kResultToken);
}

namespace {

// Where the slide's common data opens, which names the slide by its place ("Slide 3"): the tag
// from "<p:cSld" to its ">", or nothing.
std::optional<std::pair<qsizetype, qsizetype>> slideHead(const QString& xml)
{
    const qsizetype start = xml.indexOf(QLatin1String("<p:cSld"));
    if (start < 0)
        return std::nullopt;
    // The tag ends at its first '>': for `<p:cSld name="Slide 3">` the pair spans from '<' to one
    // past '>'.
    const qsizetype end = xml.indexOf(u'>', start);
    return end < 0 ? std::nullopt : std::optional(std::pair(start, end + 1));
}

} // namespace

QString JavascriptEngineThread::entryText(const QString& name, QString text)
{
    if (_slideParts.isEmpty())
        return text;
    const int number = slideNumber(name);
    if (number == 0)
        return text;
    if (number > _slideParts.size())
        throw ZipWriteError("No slide part was given for " + name.toStdString() + ".");
    // Taken: changed in place, not copied, and held once until the archive is written.
    QString part = std::exchange(_slideParts[number - 1], QString());
    if (part.isNull())
        return text;
    // The part was written as a slide of its own file: its head is this slide's.
    const auto head = slideHead(text);
    const auto partHead = slideHead(part);
    if (!head || !partHead)
        throw ZipWriteError("The slide part given for " + name.toStdString() + " has no slide data.");
    // The part keeps its own content, but its head tag is swapped for the script's. A part headed
    // `<p:cSld name="Slide 1">` written as slide 3 thus gets `<p:cSld name="Slide 3">`.
    return part.replace(partHead->first, partHead->second - partHead->first, text.constData() + head->first,
                        head->second - head->first);
}

QString JavascriptEngineThread::keepSlideParts(const QJSValue& entries)
{
    // The map orders texts by slide number whatever the entry order; a repeated name keeps its
    // last text, and slides 1 and 3 alone give a list of two.
    QMap<int, QString> parts;
    const int count = entries.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i) {
        const QJSValue entry = entries.property(static_cast<quint32>(i));
        if (const int number = slideNumber(entry.property(QStringLiteral("name")).toString()); number > 0)
            parts.insert(number, entry.property(QStringLiteral("text")).toString());
    }
    // The token is the result token, ':' and a counter from 1, so each kept archive gets its own.
    const QString token = QString::fromUtf16(kResultToken) + u':' + QString::number(_nextArchive++);
    _archiveParts.insert(token, parts.values());
    _binaryData.clear();
    return token;
}

QByteArray JavascriptEngineThread::takeResult()
{
    // Empty after the first take until another archive is written.
    return std::exchange(_result, QByteArray());
}

void JavascriptEngineThread::timerEvent(QTimerEvent* event)
{
    if (_handle->retired())
        return;
    const int timerId = event->timerId();
    const auto found = _scriptTimers.constFind(timerId);
    if (found == _scriptTimers.constEnd())
        return;
    // Copied before the entry may be erased below.
    const Timer timer = *found;
    // One-shot timers are forgotten before firing, so clearTimer from the callback finds nothing
    // and setTimer may reuse the script id.
    if (!timer.repeat) {
        killTimer(timerId);
        _scriptTimers.remove(timerId);
        _timerByScriptId.remove(timer.scriptId);
    }
    if (_timers.isUndefined())
        _timers = _engine->globalObject().property(QStringLiteral("__twxTimers"));
    const QJSValue outcome =
        _timers.property(QStringLiteral("fire")).callWithInstance(_timers, {QJSValue(timer.scriptId)});
    // A throwing timer callback is only logged; the timer, if repeating, keeps running.
    if (outcome.isError())
        Log::error("Uncaught error in a script timer.", [&] {
            return Log::Data{{"result", outcome.toString().toStdString()}};
        });
}

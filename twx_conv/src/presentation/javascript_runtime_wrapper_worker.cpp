/*
 * Runs a JavaScript engine for the host and answers calls that scripts make back into it. setUp
 * creates the engine, exposes this object to scripts as `twxHost`, and keeps the function that the
 * bootstrap returns. evaluate keeps any thenable result under a new id. awaitPromise later passes
 * that promise to the bootstrap function, whose handlers call settle, and settle runs the stored
 * callback. Script timers are kept in two maps, one from the Qt timer id and one from the script's
 * id, and timerEvent calls `__twxTimers.fire`. The binary data list is filled by setBinaryData and
 * runQueued and emptied by writeZip, which leaves its archive for takeResult.
 */
#include "presentation/javascript_runtime_wrapper_worker.h"

#include "common/log.h"
#include "presentation/path_points_xml.h"
#include "presentation/script_compiler_log.h"
#include "presentation/zip_writer.h"

#include <QCoreApplication>
#include <QJSEngine>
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

bool isThenable(const QJSValue& value)
{
    // Any object with a callable `then` counts as a promise, not only a native Promise.
    return value.isObject() && value.property(QStringLiteral("then")).isCallable();
}

} // namespace

JavascriptRuntimeWrapperWorker::JavascriptRuntimeWrapperWorker() = default;

JavascriptRuntimeWrapperWorker::~JavascriptRuntimeWrapperWorker()
{
    // Script values must go before their engine.
    _timers = QJSValue();
    _awaitPromise = QJSValue();
    _promises.clear();
    delete _engine;
}

void JavascriptRuntimeWrapperWorker::setUp(std::atomic<QJSEngine*>& published)
{
    silenceScriptCompilerLog();
    _engine = new QJSEngine;
    _engine->installExtensions(QJSEngine::ConsoleExtension);
    // The engine's garbage collector would otherwise be free to delete this worker when its script
    // wrapper is collected.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    _engine->globalObject().setProperty(QStringLiteral("twxHost"), _engine->newQObject(this));
    // The script's value is the function (promise, id) that the bootstrap returns, and
    // `sendMessage` is defined as a side effect.
    _awaitPromise = _engine->evaluate(QString::fromUtf8(kBootstrap));
    // The pointer is stored last, so a thread that loads it finds `twxHost` and the bootstrap
    // already installed.
    published.store(_engine);
}

JsEvaluationResult JavascriptRuntimeWrapperWorker::evaluate(const QString& code)
{
    QStringList stackTrace;
    const QJSValue value = _engine->evaluate(code, QString(), 1, &stackTrace);
    JsEvaluationResult result;
    // A non-empty stack trace marks an uncaught throw whose value is not an Error object, such as
    // `throw 1`.
    result.isError = value.isError() || !stackTrace.isEmpty();
    result.stringResult = value.toString();
    if (!result.isError && isThenable(value)) {
        // Ids start at 1, so 0 in promiseId means "not a promise".
        result.promiseId = _nextPromiseId++;
        _promises.insert(result.promiseId, value);
    }
    return result;
}

void JavascriptRuntimeWrapperWorker::setGlobalText(const QString& name, const QString& text)
{
    _engine->globalObject().setProperty(name, QJSValue(text));
}

void JavascriptRuntimeWrapperWorker::setBinaryData(QList<QByteArray> data)
{
    _binaryData = std::move(data);
}

void JavascriptRuntimeWrapperWorker::runQueued(QueuedScript script)
{
    // Appending keeps the numbering going: with two entries already present, a queued script's
    // first buffer becomes index 2.
    if (script.freshBinaryData)
        _binaryData = std::move(script.binaryData);
    else
        _binaryData.append(std::move(script.binaryData));
    setGlobalText(script.globalName, script.globalText);
    script.globalText = QString();
    const JsEvaluationResult result = evaluate(script.code);
    // Only the first failure is kept until takeQueuedFailure collects it, and later failures are
    // dropped.
    if (result.isError && !_queuedFailure)
        _queuedFailure = result.stringResult;
}

int JavascriptRuntimeWrapperWorker::binaryDataSize(int index) const
{
    return index < 0 || index >= _binaryData.size() ? 0 : static_cast<int>(_binaryData[index].size());
}

QByteArray JavascriptRuntimeWrapperWorker::takeBinaryData(int index)
{
    if (index < 0 || index >= _binaryData.size())
        return {};
    // The entry is emptied, not removed, so the indices of the other entries do not shift. Taking
    // the same index a second time gives empty bytes.
    return std::exchange(_binaryData[index], QByteArray());
}

void JavascriptRuntimeWrapperWorker::runPendingJobs()
{
    QCoreApplication::sendPostedEvents();
}

void JavascriptRuntimeWrapperWorker::awaitPromise(quint64 promiseId, std::function<void(JsSettlement)> done)
{
    // take removes the promise, so each id can be awaited once. A second await, or an id never
    // issued, finds undefined and is rejected at once.
    const QJSValue promise = _promises.take(promiseId);
    if (promise.isUndefined()) {
        done(JsSettlement{JsSettlement::Outcome::rejected, QStringLiteral("Unknown promise.")});
        return;
    }
    // The callback is stored before the handlers are attached, so settle finds it whenever they
    // run.
    _pending.insert(promiseId, std::move(done));
    // The id travels as a JavaScript number and settle casts it back, which is exact for ids up to
    // 2^53.
    _awaitPromise.call({promise, QJSValue(static_cast<double>(promiseId))});
}

void JavascriptRuntimeWrapperWorker::settle(double promiseId, bool rejected, const QJSValue& value)
{
    using Outcome = JsSettlement::Outcome;
    // An id that is no longer pending, for example after recoverFromInterrupt, is ignored.
    const auto done = _pending.take(static_cast<quint64>(promiseId));
    if (done)
        done(JsSettlement{rejected ? Outcome::rejected : Outcome::fulfilled, value.toString()});
}

void JavascriptRuntimeWrapperWorker::recoverFromInterrupt()
{
    for (auto timer = _scriptTimers.cbegin(); timer != _scriptTimers.cend(); ++timer)
        killTimer(timer.key());
    _scriptTimers.clear();
    _timerByScriptId.clear();
    _pending.clear();
    _promises.clear();
    _engine->setInterrupted(false);
}

void JavascriptRuntimeWrapperWorker::setTimer(int id, int milliseconds, bool repeat)
{
    // Negative delays become 0. startTimer answers 0 when it cannot start a timer, and such a
    // script timer is then never recorded and never fires.
    const int timerId = startTimer(std::max(0, milliseconds), Qt::PreciseTimer);
    if (timerId == 0)
        return;
    _scriptTimers.insert(timerId, Timer{id, repeat});
    _timerByScriptId.insert(id, timerId);
}

void JavascriptRuntimeWrapperWorker::clearTimer(int id)
{
    // take gives 0 for an id that is not present, so clearing an unknown or finished timer does
    // nothing.
    const int timerId = _timerByScriptId.take(id);
    if (timerId == 0)
        return;
    killTimer(timerId);
    _scriptTimers.remove(timerId);
}

void JavascriptRuntimeWrapperWorker::postMessage(const QString& channel, const QString& text)
{
    emit messagePosted(channel, text);
}

QString JavascriptRuntimeWrapperWorker::writeZip(const QJSValue& entries)
{
    ZipWriter writer;
    // A value without `length` gives 0 entries, which makes an empty archive.
    const int count = entries.property(QStringLiteral("length")).toInt();
    try {
        for (int i = 0; i < count; ++i) {
            const QJSValue entry = entries.property(static_cast<quint32>(i));
            const QString name = entry.property(QStringLiteral("name")).toString();
            const auto member = [&](const char* key) { return entry.property(QLatin1String(key)); };
            // The forms are tried in this order, so an entry that carries several of them uses the
            // first one that matches.
            if (member("dir").toBool()) {
                writer.addDirectory(name);
            } else if (const QJSValue text = member("text"); text.isString()) {
                // Encoded and given its points on the packing threads, which only read the
                // binary data: nothing else touches it until the archive is finished.
                writer.addFileMadeLater(
                    name,
                    [this, xml = text.toString()] {
                        // value(i) gives empty bytes for an index that is out of range, and
                        // writePathPoints then leaves that marker as it is.
                        return writePathPoints(xml.toUtf8(), [this](int i) { return _binaryData.value(i); });
                    },
                    true);
            } else if (const QJSValue index = member("binaryData"); index.isNumber()) {
                // The bytes are moved out, so a second entry that names the same index is written
                // as an empty file.
                writer.addFile(name, takeBinaryData(index.toInt()), false);
            } else if (const QJSValue base64 = member("base64"); base64.isString()) {
                writer.addFile(name, QByteArray::fromBase64(base64.toString().toLatin1()), false);
            } else if (const QJSValue bytes = member("bytes"); bytes.isObject()) {
                writer.addFile(name, _engine->fromScriptValue<QByteArray>(bytes), false);
            } else {
                _engine->throwError(QJSValue::TypeError, QStringLiteral("ZIP entry without content: ") + name);
                return {};
            }
        }
        // The binary data is cleared only after finish, because the deferred text entries read it
        // while the archive is packed.
        _result = writer.finish();
        _binaryData.clear();
    } catch (const ZipWriteError& error) {
        _engine->throwError(QJSValue::RangeError, QString::fromStdString(error.what()));
        return {};
    }
    // The script receives the token and the archive stays in _result until takeResult.
    return QString::fromUtf16(kResultToken);
}

QByteArray JavascriptRuntimeWrapperWorker::takeResult()
{
    // Taking the result leaves it empty, so a second call returns empty bytes.
    return std::exchange(_result, QByteArray());
}

void JavascriptRuntimeWrapperWorker::timerEvent(QTimerEvent* event)
{
    const int timerId = event->timerId();
    const auto found = _scriptTimers.constFind(timerId);
    // Events for timers that were already cleared are ignored.
    if (found == _scriptTimers.constEnd())
        return;
    // The timer is copied out because remove invalidates `found`.
    const Timer timer = *found;
    // A one-shot timer is dropped before its callback runs, so a timer that the callback sets
    // under the same script id is not removed afterwards.
    if (!timer.repeat) {
        killTimer(timerId);
        _scriptTimers.remove(timerId);
        _timerByScriptId.remove(timer.scriptId);
    }
    if (_timers.isUndefined())
        _timers = _engine->globalObject().property(QStringLiteral("__twxTimers"));
    const QJSValue outcome =
        _timers.property(QStringLiteral("fire")).callWithInstance(_timers, {QJSValue(timer.scriptId)});
    // A throwing callback is only logged, and a repeating timer goes on firing.
    if (outcome.isError())
        Log::error("Uncaught error in a script timer.", [&] {
            return Log::Data{{"result", outcome.toString().toStdString()}};
        });
}

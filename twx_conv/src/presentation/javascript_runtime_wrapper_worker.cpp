#include "presentation/javascript_runtime_wrapper_worker.h"

#include "common/log.h"
#include "presentation/path_points_xml.h"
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
    return value.isObject() && value.property(QStringLiteral("then")).isCallable();
}

} // namespace

JavascriptRuntimeWrapperWorker::JavascriptRuntimeWrapperWorker() = default;

JavascriptRuntimeWrapperWorker::~JavascriptRuntimeWrapperWorker()
{
    // Script values must go before their engine.
    m_timers = QJSValue();
    m_awaitPromise = QJSValue();
    m_promises.clear();
    delete m_engine;
}

void JavascriptRuntimeWrapperWorker::setUp(std::atomic<QJSEngine*>& published)
{
    m_engine = new QJSEngine;
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("twxHost"), m_engine->newQObject(this));
    m_awaitPromise = m_engine->evaluate(QString::fromUtf8(kBootstrap));
    published.store(m_engine);
}

JsEvaluationResult JavascriptRuntimeWrapperWorker::evaluate(const QString& code)
{
    QStringList stackTrace;
    const QJSValue value = m_engine->evaluate(code, QString(), 1, &stackTrace);
    JsEvaluationResult result;
    result.isError = value.isError() || !stackTrace.isEmpty();
    result.stringResult = value.toString();
    if (!result.isError && isThenable(value)) {
        result.promiseId = m_nextPromiseId++;
        m_promises.insert(result.promiseId, value);
    }
    return result;
}

void JavascriptRuntimeWrapperWorker::setGlobalText(const QString& name, const QString& text)
{
    m_engine->globalObject().setProperty(name, QJSValue(text));
}

void JavascriptRuntimeWrapperWorker::setBinaryData(QList<QByteArray> data)
{
    m_binaryData = std::move(data);
}

int JavascriptRuntimeWrapperWorker::binaryDataSize(int index) const
{
    return index < 0 || index >= m_binaryData.size() ? 0 : static_cast<int>(m_binaryData[index].size());
}

QByteArray JavascriptRuntimeWrapperWorker::takeBinaryData(int index)
{
    if (index < 0 || index >= m_binaryData.size())
        return {};
    return std::exchange(m_binaryData[index], QByteArray());
}

void JavascriptRuntimeWrapperWorker::runPendingJobs()
{
    QCoreApplication::sendPostedEvents();
}

void JavascriptRuntimeWrapperWorker::awaitPromise(quint64 promiseId, std::function<void(JsSettlement)> done)
{
    const QJSValue promise = m_promises.take(promiseId);
    if (promise.isUndefined()) {
        done(JsSettlement{JsSettlement::Outcome::rejected, QStringLiteral("Unknown promise.")});
        return;
    }
    m_pending.insert(promiseId, std::move(done));
    m_awaitPromise.call({promise, QJSValue(static_cast<double>(promiseId))});
}

void JavascriptRuntimeWrapperWorker::settle(double promiseId, bool rejected, const QJSValue& value)
{
    using Outcome = JsSettlement::Outcome;
    const auto done = m_pending.take(static_cast<quint64>(promiseId));
    if (done)
        done(JsSettlement{rejected ? Outcome::rejected : Outcome::fulfilled, value.toString()});
}

void JavascriptRuntimeWrapperWorker::recoverFromInterrupt()
{
    for (auto timer = m_scriptTimers.cbegin(); timer != m_scriptTimers.cend(); ++timer)
        killTimer(timer.key());
    m_scriptTimers.clear();
    m_timerByScriptId.clear();
    m_pending.clear();
    m_promises.clear();
    m_engine->setInterrupted(false);
}

void JavascriptRuntimeWrapperWorker::setTimer(int id, int milliseconds, bool repeat)
{
    const int timerId = startTimer(std::max(0, milliseconds), Qt::PreciseTimer);
    if (timerId == 0)
        return;
    m_scriptTimers.insert(timerId, Timer{id, repeat});
    m_timerByScriptId.insert(id, timerId);
}

void JavascriptRuntimeWrapperWorker::clearTimer(int id)
{
    const int timerId = m_timerByScriptId.take(id);
    if (timerId == 0)
        return;
    killTimer(timerId);
    m_scriptTimers.remove(timerId);
}

void JavascriptRuntimeWrapperWorker::postMessage(const QString& channel, const QString& text)
{
    emit messagePosted(channel, text);
}

QString JavascriptRuntimeWrapperWorker::writeZip(const QJSValue& entries)
{
    ZipWriter writer;
    const int count = entries.property(QStringLiteral("length")).toInt();
    try {
        for (int i = 0; i < count; ++i) {
            const QJSValue entry = entries.property(static_cast<quint32>(i));
            const QString name = entry.property(QStringLiteral("name")).toString();
            const auto member = [&](const char* key) { return entry.property(QLatin1String(key)); };
            if (member("dir").toBool()) {
                writer.addDirectory(name);
            } else if (const QJSValue text = member("text"); text.isString()) {
                writer.addFile(name, writePathPoints(text.toString().toUtf8(), [this](int i) { return takeBinaryData(i); }),
                               true);
            } else if (const QJSValue index = member("binaryData"); index.isNumber()) {
                writer.addFile(name, takeBinaryData(index.toInt()), false);
            } else if (const QJSValue base64 = member("base64"); base64.isString()) {
                writer.addFile(name, QByteArray::fromBase64(base64.toString().toLatin1()), false);
            } else if (const QJSValue bytes = member("bytes"); bytes.isObject()) {
                writer.addFile(name, m_engine->fromScriptValue<QByteArray>(bytes), false);
            } else {
                m_engine->throwError(QJSValue::TypeError, QStringLiteral("ZIP entry without content: ") + name);
                return {};
            }
        }
        m_result = writer.finish();
    } catch (const ZipWriteError& error) {
        m_engine->throwError(QJSValue::RangeError, QString::fromStdString(error.what()));
        return {};
    }
    return QString::fromUtf16(kResultToken);
}

QByteArray JavascriptRuntimeWrapperWorker::takeResult()
{
    return std::exchange(m_result, QByteArray());
}

void JavascriptRuntimeWrapperWorker::timerEvent(QTimerEvent* event)
{
    const int timerId = event->timerId();
    const auto found = m_scriptTimers.constFind(timerId);
    if (found == m_scriptTimers.constEnd())
        return;
    const Timer timer = *found;
    if (!timer.repeat) {
        killTimer(timerId);
        m_scriptTimers.remove(timerId);
        m_timerByScriptId.remove(timer.scriptId);
    }
    if (m_timers.isUndefined())
        m_timers = m_engine->globalObject().property(QStringLiteral("__twxTimers"));
    const QJSValue outcome =
        m_timers.property(QStringLiteral("fire")).callWithInstance(m_timers, {QJSValue(timer.scriptId)});
    if (outcome.isError())
        Log::error("Uncaught error in a script timer.",
                   [&] { return Log::Data{{"result", outcome.toString().toStdString()}}; });
}

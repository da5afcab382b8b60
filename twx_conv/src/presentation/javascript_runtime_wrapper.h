#pragma once

#include "presentation/javascript_engine_thread.h"

#include "runtime/thread_answer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

class QJSEngine;

// A script promise that was rejected; the message is the rejection's text form.
class JavascriptRejectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JavaScript engine on an engine thread of its own. Every operation hands its work to that
// thread and resumes the caller on the caller's event loop, which keeps running meanwhile.
class JavascriptRuntimeWrapper : public QObject {
    Q_OBJECT
public:
    using MessageHandler = std::function<void(const nlohmann::ordered_json& message)>;

    JavascriptRuntimeWrapper();
    // Closes first.
    ~JavascriptRuntimeWrapper() override;

    // Stops the engine without waiting for it: it runs no more of the work handed over, every
    // operation still waited for ends here, on this call, with ConverterClosedError, as does
    // every later one, and the thread is finished off this one (Retirement):
    // it ends once the script running now has, or is interrupted after kCloseGrace. ended()
    // tells when.
    void close();
    bool ended() const { return _thread->isFinished(); }

    static constexpr std::chrono::milliseconds kCloseGrace = std::chrono::seconds(1);

    QCoro::Task<JsEvaluationResult> evaluateAsync(QString code);
    // Makes a text a global of the engine without compiling it as code.
    QCoro::Task<> setGlobalText(QString name, QString text);
    // Bytes that scripts name by index (twxHost.binaryDataSize(index)) and the archive that
    // twxHost.writeZip writes takes, each once; replaces what an earlier call left.
    QCoro::Task<> setBinaryData(QList<QByteArray> data);
    QCoro::Task<> executePendingJob();
    // Hands a script over behind the work handed over before and returns at once, so the engine
    // runs it while the caller goes on. See QueuedScript; the first queued script that throws
    // is kept for takeQueuedFailure, and the ones after it still run.
    void queueScript(QueuedScript script);
    // Once the scripts queued before have run and their promises settled: the error text of the
    // first of them that failed since the last call, or nothing. A queued script still running
    // or unsettled after `limit` is interrupted (it fails, as do those queued after it), as a
    // pending promise is.
    QCoro::Task<std::optional<QString>> takeQueuedFailure(std::chrono::milliseconds limit);
    // From now on twxHost.writeZip keeps the slide parts of each archive instead of writing it
    // (see JavascriptEngineThread::keepSlidePartsOnly); takeSlideParts answers them.
    void keepSlidePartsOnly();
    QCoro::Task<QMap<int, QStringList>> takeSlideParts();
    // The texts of the slide parts of the next archive written (slide N's at N - 1), in place of
    // the script's; setBinaryData drops them.
    QCoro::Task<> setSlideParts(QStringList parts);
    // The archive that a script last had twxHost.writeZip write; empty when there is none.
    QCoro::Task<QByteArray> takeResult();
    // A promise result is waited for until it settles: fulfilled gives its value's text,
    // rejected throws JavascriptRejectionError, and a promise still pending after `limit`
    // gives an error result; a script still running then is interrupted, and the engine drops
    // its timers and runs scripts again afterwards. Any other result is answered unchanged.
    QCoro::Task<JsEvaluationResult> handlePromise(JsEvaluationResult result, std::chrono::milliseconds limit);
    // Registers the handler of a channel that scripts post JSON texts on with sendMessage();
    // a channel that already has one keeps it.
    void onMessage(const QString& channel, MessageHandler handler);
    bool hasMessageHandler(const QString& channel) const;

private:
    // Runs `work` on the engine's thread and answers its result (Done for none) on this one.
    template <typename T, typename Work>
    QCoro::Task<T> ask(Work work);
    // An answer waited for, which close() abandons while the guard lives.
    struct Wait;
    template <typename T>
    Wait track(const std::shared_ptr<ThreadAnswer<T>>& answer);
    void deliverMessage(const QString& channel, const QString& text);
    void interrupt();

    // Shared with the retirement that finishes it.
    std::shared_ptr<QThread> _thread;
    std::shared_ptr<JavascriptEngineHandle> _engine;
    JavascriptEngineThread* _engineThread;
    std::map<QString, MessageHandler> _handlers;
    bool _closed = false;
    // Answers waited for, by a number of their own: what close() abandons.
    std::map<quint64, std::function<void()>> _waits;
    quint64 _nextWait = 1;
};

// A new engine with promise handling and timers, ready for scripts.
std::unique_ptr<JavascriptRuntimeWrapper> getRuntime();

/*
 * Lets callers on another thread drive the engine thread through coroutines. Most operations post
 * a lambda to that thread's queue and await a ThreadAnswer set there. queueScript and
 * keepSlidePartsOnly post and return at once. While an answer is awaited, a Wait guard keeps an
 * abandon callback in _waits, so close() can resume every waiter with ConverterClosedError. Limits
 * on promises and queued scripts are timers on the caller's thread that call interrupt, which
 * stops the running script through the handle and queues recovery. Messages posted by scripts
 * return as queued signals and go, parsed as JSON, to their channel's handler.
 */
#include "presentation/javascript_runtime_wrapper.h"

#include "common/log.h"
#include "presentation/retirement.h"
#include "twx_conv/exceptions.h"

#include <QDeadlineTimer>
#include <QJSEngine>
#include <QTimer>

#include <atomic>

namespace {

// What work without a result answers.
struct Done {};

} // namespace

// While the guard lives, close() can abandon the answer; its destructor erases the entry when the
// coroutine ends, normally or by exception.
struct JavascriptRuntimeWrapper::Wait {
    Wait(JavascriptRuntimeWrapper& owner, quint64 id) : owner(owner), id(id) {}
    // With copying deleted there is no move either, so track can return one only as a prvalue, and
    // the erase runs once.
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    ~Wait() { owner._waits.erase(id); }

    JavascriptRuntimeWrapper& owner;
    const quint64 id;
};

template <typename T>
JavascriptRuntimeWrapper::Wait JavascriptRuntimeWrapper::track(const std::shared_ptr<ThreadAnswer<T>>& answer)
{
    // A closed wrapper fails before anything is posted.
    if (_closed)
        throw ConverterClosedError();
    const quint64 id = _nextWait++;
    // Held weakly, so _waits does not keep an answer alive; an answer already gone is skipped.
    _waits.emplace(id, [weak = std::weak_ptr<ThreadAnswer<T>>(answer)] {
        if (const auto answer = weak.lock())
            answer->abandon(std::make_exception_ptr(ConverterClosedError()));
    });
    return Wait(*this, id);
}

// The answers are named and awaited by reference: GCC 12 destroys temporaries of a co_await
// expression twice.
template <typename T, typename Work>
QCoro::Task<T> JavascriptRuntimeWrapper::ask(Work work)
{
    // Shared, because the posted lambda may run after this coroutine has ended, and the answer
    // must outlive it.
    auto answer = std::make_shared<ThreadAnswer<T>>(this);
    const Wait wait = track(answer);
    QMetaObject::invokeMethod(
        _engineThread,
        [answer, engine = _engine, work = std::move(work)]() mutable {
            // Handed over before the engine was retired: nobody waits for it any more.
            if (engine->retired())
                return;
            if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
                work();
                // Work without a result answers Done, so T is Done for such calls.
                answer->set(Done{});
            } else {
                answer->set(work());
            }
        },
        Qt::QueuedConnection);
    T result = co_await answer->wait();
    co_return result;
}

JavascriptRuntimeWrapper::JavascriptRuntimeWrapper()
    : _thread(std::make_shared<QThread>()),
      _engine(std::make_shared<JavascriptEngineHandle>()),
      _engineThread(new JavascriptEngineThread)
{
    _thread->setObjectName(QStringLiteral("JavascriptRuntime"));
    // Moved before the thread runs anything, so every queued call to it runs on the engine thread.
    _engineThread->moveToThread(_thread.get());
    connect(_thread.get(), &QThread::finished, _engineThread, &QObject::deleteLater);
    connect(_engineThread, &JavascriptEngineThread::messagePosted, this, &JavascriptRuntimeWrapper::deliverMessage,
            Qt::QueuedConnection);
    _thread->start();
    // Posted after start and before any other work, so setUp runs ahead of every later request in
    // the queue.
    QMetaObject::invokeMethod(
        _engineThread, [engineThread = _engineThread, engine = _engine] { engineThread->setUp(engine); },
        Qt::QueuedConnection);
}

JavascriptRuntimeWrapper::~JavascriptRuntimeWrapper()
{
    close();
}

void JavascriptRuntimeWrapper::close()
{
    if (_closed)
        return;
    _closed = true;
    // The loop takes no more events once the one it handles now has ended, and what was handed
    // over before and is still queued does not run.
    _engine->retire();
    _thread->quit();
    // An answer the engine still gives reaches nobody. Whoever still waits resumes now, and
    // does not need this thread's event loop for it: at the application's exit that loop has
    // ended.
    const auto waits = std::exchange(_waits, {});
    for (const auto& [id, abandon] : waits)
        abandon();
    // Thread and handle are captured by shared pointer, so the waiting can outlive this wrapper.
    Retirement::finish([thread = _thread, engine = _engine] {
        if (!thread->wait(QDeadlineTimer(kCloseGrace))) {
            // A script caught in a loop would keep the thread from ending.
            engine->interrupt();
            thread->wait();
        }
    });
}

// Answers the result as evaluated; a promise still has to go through handlePromise.
QCoro::Task<JsEvaluationResult> JavascriptRuntimeWrapper::evaluateAsync(QString code)
{
    auto* engineThread = _engineThread;
    auto evaluating =
        ask<JsEvaluationResult>([engineThread, code = std::move(code)] { return engineThread->evaluate(code); });
    JsEvaluationResult result = co_await evaluating;
    co_return result;
}

QCoro::Task<> JavascriptRuntimeWrapper::setGlobalText(QString name, QString text)
{
    auto* engineThread = _engineThread;
    auto setting = ask<Done>(
        [engineThread, name = std::move(name), text = std::move(text)] { engineThread->setGlobalText(name, text); });
    co_await setting;
}

QCoro::Task<> JavascriptRuntimeWrapper::setBinaryData(QList<QByteArray> data)
{
    auto* engineThread = _engineThread;
    auto setting =
        ask<Done>([engineThread, data = std::move(data)]() mutable { engineThread->setBinaryData(std::move(data)); });
    co_await setting;
}

// Not tracked and without an answer: its failure shows only through takeQueuedFailure.
void JavascriptRuntimeWrapper::queueScript(QueuedScript script)
{
    if (_closed)
        throw ConverterClosedError();
    QMetaObject::invokeMethod(
        _engineThread,
        [engineThread = _engineThread, script = std::move(script)]() mutable {
            engineThread->runQueued(std::move(script));
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<QString>> JavascriptRuntimeWrapper::takeQueuedFailure(std::chrono::milliseconds limit)
{
    auto answer = std::make_shared<ThreadAnswer<std::optional<QString>>>(this);
    const Wait wait = track(answer);
    // Posted behind the scripts queued before, so it runs once they have run.
    QMetaObject::invokeMethod(
        _engineThread,
        [engineThread = _engineThread, answer] {
            engineThread->whenQueuedSettled(
                [answer](std::optional<QString> failure) { answer->set(std::move(failure)); });
        },
        Qt::QueuedConnection);
    // The timer lives in the coroutine frame and stops when the coroutine ends. On timeout the
    // interrupt makes recoverFromInterrupt reset the count and record a failure, which answers
    // this call.
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    limitTimer.setTimerType(Qt::PreciseTimer);
    connect(&limitTimer, &QTimer::timeout, this, [this] { interrupt(); });
    limitTimer.start(limit);
    std::optional<QString> failure = co_await answer->wait();
    co_return failure;
}

void JavascriptRuntimeWrapper::keepSlidePartsOnly()
{
    if (_closed)
        throw ConverterClosedError();
    QMetaObject::invokeMethod(
        _engineThread, [engineThread = _engineThread] { engineThread->keepSlidePartsOnly(); }, Qt::QueuedConnection);
}

QCoro::Task<QMap<int, QStringList>> JavascriptRuntimeWrapper::takeSlideParts()
{
    auto* engineThread = _engineThread;
    auto taking = ask<QMap<int, QStringList>>([engineThread] { return engineThread->takeSlideParts(); });
    QMap<int, QStringList> parts = co_await taking;
    co_return parts;
}

QCoro::Task<> JavascriptRuntimeWrapper::setSlideParts(QStringList parts)
{
    auto* engineThread = _engineThread;
    auto setting = ask<Done>(
        [engineThread, parts = std::move(parts)]() mutable { engineThread->setSlideParts(std::move(parts)); });
    co_await setting;
}

QCoro::Task<> JavascriptRuntimeWrapper::executePendingJob()
{
    auto* engineThread = _engineThread;
    auto running = ask<Done>([engineThread] { engineThread->runPendingJobs(); });
    co_await running;
}

QCoro::Task<QByteArray> JavascriptRuntimeWrapper::takeResult()
{
    auto* engineThread = _engineThread;
    auto taking = ask<QByteArray>([engineThread] { return engineThread->takeResult(); });
    QByteArray bytes = co_await taking;
    co_return bytes;
}

QCoro::Task<JsEvaluationResult> JavascriptRuntimeWrapper::handlePromise(JsEvaluationResult result,
                                                                        std::chrono::milliseconds limit)
{
    if (result.isError || result.promiseId == 0)
        co_return result;

    // The limit is kept on this thread: the engine's thread does not take events while a script runs.
    auto answer = std::make_shared<ThreadAnswer<JsSettlement>>(this);
    const Wait wait = track(answer);
    // Both the engine thread's settlement and the timer on this thread may answer; the flag lets
    // only the first set the answer.
    auto answered = std::make_shared<std::atomic_flag>();
    const auto answerOnce = [answer, answered](JsSettlement settlement) {
        if (!answered->test_and_set())
            answer->set(std::move(settlement));
    };
    QMetaObject::invokeMethod(
        _engineThread,
        [engineThread = _engineThread, id = result.promiseId, answerOnce] {
            engineThread->awaitPromise(id, answerOnce);
        },
        Qt::QueuedConnection);
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    limitTimer.setTimerType(Qt::PreciseTimer);
    connect(&limitTimer, &QTimer::timeout, this, [this, answerOnce] {
        interrupt();
        // recoverFromInterrupt drops the pending callback, so this timed-out answer is the only
        // one given.
        answerOnce(JsSettlement{JsSettlement::Outcome::timedOut, {}});
    });
    limitTimer.start(limit);
    const JsSettlement settlement = co_await answer->wait();

    switch (settlement.outcome) {
    case JsSettlement::Outcome::fulfilled: {
        // Id 0 marks the fulfilled result as no promise, so passing it here again returns it
        // unchanged.
        JsEvaluationResult fulfilled{settlement.text, false, 0};
        co_return fulfilled;
    }
    case JsSettlement::Outcome::rejected: throw JavascriptRejectionError(settlement.text.toStdString());
    case JsSettlement::Outcome::timedOut: break;
    }
    // Example: with a limit of 200 ms the text reads "The promise did not settle within 200 ms.".
    JsEvaluationResult timedOut{QStringLiteral("The promise did not settle within %1 ms.").arg(limit.count()), true, 0};
    co_return timedOut;
}

void JavascriptRuntimeWrapper::interrupt()
{
    // The engine thread's object goes with the thread once closed.
    if (_closed)
        return;
    // Thread-safe: a running script ends with an error, and the recovery runs after it.
    _engine->interrupt();
    QMetaObject::invokeMethod(
        _engineThread, [engineThread = _engineThread] { engineThread->recoverFromInterrupt(); }, Qt::QueuedConnection);
}

void JavascriptRuntimeWrapper::onMessage(const QString& channel, MessageHandler handler)
{
    // try_emplace leaves an existing handler in place.
    _handlers.try_emplace(channel, std::move(handler));
}

bool JavascriptRuntimeWrapper::hasMessageHandler(const QString& channel) const
{
    return _handlers.count(channel) != 0;
}

void JavascriptRuntimeWrapper::deliverMessage(const QString& channel, const QString& text)
{
    const auto handler = _handlers.find(channel);
    // Messages on channels without a handler are dropped unparsed.
    if (handler == _handlers.end())
        return;
    // Parsed without exceptions: invalid JSON gives a discarded value, which is logged and
    // dropped.
    const auto message = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (message.is_discarded()) {
        Log::warn("Message that is not JSON.", [&] {
            return Log::Data{{"channel", channel.toStdString()}, {"text", text.toStdString()}};
        });
        return;
    }
    handler->second(message);
}

std::unique_ptr<JavascriptRuntimeWrapper> getRuntime()
{
    // The engine is set up on its own thread once the constructor has queued setUp.
    return std::make_unique<JavascriptRuntimeWrapper>();
}

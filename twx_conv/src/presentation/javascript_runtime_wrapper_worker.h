#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QJSEngine;

// What the engine answered for one evaluation.
struct JsEvaluationResult {
    QString stringResult;  // text form of the value (for an error, its message)
    bool isError = false;  // the evaluation threw
    quint64 promiseId = 0; // non-zero when the value is a promise, kept by the engine until handled
};

// How a promise ended.
struct JsSettlement {
    enum class Outcome { fulfilled, rejected, timedOut };
    Outcome outcome = Outcome::fulfilled;
    QString text; // the fulfilled value's text, or the rejection's text
};

// Owns the JavaScript engine and lives on the engine's own thread; every member runs there.
// Scripts see the global `twxHost` (timers, message posting, base64) and `sendMessage`.
class JavascriptRuntimeWrapperWorker : public QObject {
    Q_OBJECT
public:
    JavascriptRuntimeWrapperWorker();
    ~JavascriptRuntimeWrapperWorker() override;

    void setUp(std::atomic<QJSEngine*>& published);
    JsEvaluationResult evaluate(const QString& code);
    void setGlobalText(const QString& name, const QString& text);
    void setBinaryData(QList<QByteArray> data);
    void runPendingJobs();
    // Calls `done` once, on this thread, when the promise settles or the limit runs out.
    void awaitPromise(quint64 promiseId, std::chrono::milliseconds limit, std::function<void(JsSettlement)> done);

    // Called by scripts through `twxHost`.
    Q_INVOKABLE void setTimer(int id, int milliseconds, bool repeat);
    Q_INVOKABLE void clearTimer(int id);
    Q_INVOKABLE void postMessage(const QString& channel, const QString& text);
    Q_INVOKABLE QString toBase64(const QByteArray& bytes) const;
    // Hands one entry of the binary data over as an ArrayBuffer and lets it go here.
    Q_INVOKABLE QByteArray takeBinaryData(int index);
    Q_INVOKABLE void settle(double promiseId, bool rejected, const QJSValue& value);

signals:
    void messagePosted(const QString& channel, const QString& text);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Timer {
        int scriptId;
        bool repeat;
    };
    struct Pending {
        std::function<void(JsSettlement)> done;
        int limitTimerId = 0;
    };

    void finish(quint64 promiseId, JsSettlement settlement);

    QJSEngine* m_engine = nullptr;
    QJSValue m_timers;       // the polyfill's `__twxTimers`, looked up when a timer first fires
    QJSValue m_awaitPromise; // function (promise, id) that reports the settlement to `settle`
    QHash<int, Timer> m_scriptTimers;   // Qt timer id -> script timer
    QHash<int, int> m_timerByScriptId;  // script timer id -> Qt timer id
    QHash<int, quint64> m_limitTimers;  // Qt timer id -> promise waiting for it
    QHash<quint64, QJSValue> m_promises;
    QList<QByteArray> m_binaryData;
    QHash<quint64, Pending> m_pending;
    quint64 m_nextPromiseId = 1;
};

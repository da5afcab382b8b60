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
#include <optional>
#include <utility>

class QJSEngine;

inline constexpr char16_t kResultToken[] = u"twxbin:result";

// What the engine answered for one evaluation.
struct JsEvaluationResult {
    QString stringResult;  // text form of the value (for an error, its message)
    bool isError = false;  // the evaluation threw
    quint64 promiseId = 0; // non-zero when the value is a promise, kept by the engine until handled
};

// A script run without waiting for it (JavascriptRuntimeWrapper::queueScript): its bytes are
// added to the binary data, numbered on from what is there (or in place of it, with
// freshBinaryData), and its text is made the global `globalName`, before `code` runs.
struct QueuedScript {
    QString code;
    QString globalName;
    QString globalText;
    QList<QByteArray> binaryData;
    bool freshBinaryData = false;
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
    void runQueued(QueuedScript script);
    std::optional<QString> takeQueuedFailure() { return std::exchange(_queuedFailure, std::nullopt); }
    void runPendingJobs();
    // Calls `done` once, on this thread, when the promise settles.
    void awaitPromise(quint64 promiseId, std::function<void(JsSettlement)> done);
    // After the engine was interrupted from another thread: drops the script timers and the
    // promises waited for, and lets the engine run scripts again.
    void recoverFromInterrupt();

    // Called by scripts through `twxHost`.
    Q_INVOKABLE void setTimer(int id, int milliseconds, bool repeat);
    Q_INVOKABLE void clearTimer(int id);
    Q_INVOKABLE void postMessage(const QString& channel, const QString& text);
    // Writes a ZIP archive of the entries, keeps it as the result and answers kResultToken,
    // which the generator settles with in place of base64 text. Each entry is an object with
    // `name` and one of: `dir: true`; `text` (UTF-8, deflated, with the points of its path
    // markers written in, see path_points_xml.h); `bytes` (an ArrayBuffer), `base64` (text) or
    // `binaryData` (an index of the binary data), stored as they are. Throws a script error for
    // an entry of another form.
    Q_INVOKABLE QString writeZip(const QJSValue& entries);
    QByteArray takeResult();
    // The size in bytes of one entry of the binary data, 0 when there is none.
    Q_INVOKABLE int binaryDataSize(int index) const;
    Q_INVOKABLE void settle(double promiseId, bool rejected, const QJSValue& value);

signals:
    void messagePosted(const QString& channel, const QString& text);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // One entry of the binary data, which lets it go here.
    QByteArray takeBinaryData(int index);

    struct Timer {
        int scriptId;
        bool repeat;
    };

    QJSEngine* _engine = nullptr;
    QJSValue _timers;                 // the polyfill's `__twxTimers`, looked up when a timer first fires
    QJSValue _awaitPromise;           // function (promise, id) that reports the settlement to `settle`
    QHash<int, Timer> _scriptTimers;  // Qt timer id -> script timer
    QHash<int, int> _timerByScriptId; // script timer id -> Qt timer id
    QHash<quint64, QJSValue> _promises;
    QList<QByteArray> _binaryData;
    std::optional<QString> _queuedFailure;
    QByteArray _result;
    QHash<quint64, std::function<void(JsSettlement)>> _pending;
    quint64 _nextPromiseId = 1;
};

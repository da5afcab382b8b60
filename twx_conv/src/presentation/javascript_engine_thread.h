#pragma once

#include "presentation/javascript_engine_handle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
// freshBinaryData, numbered from firstIndex), and its text is made the global `globalName`
// (unless that is empty), before `code` runs. With `settles`, the code answers a promise that
// counts as part of the script: a rejection is its failure, and takeQueuedFailure waits for it.
// With keepSlidePartsOnly, the slide parts of the archive that its promise settles with are
// kept under `part` (takeSlideParts), whatever order the scripts' archives are written in.
struct QueuedScript {
    QString code = {};
    QString globalName = {};
    QString globalText = {};
    QList<QByteArray> binaryData = {};
    bool freshBinaryData = false;
    qsizetype firstIndex = 0;
    bool settles = false;
    int part = -1;
};

// How a promise ended.
struct JsSettlement {
    enum class Outcome { fulfilled, rejected, timedOut };
    Outcome outcome = Outcome::fulfilled;
    QString text; // the fulfilled value's text, or the rejection's text
};

// Owns the JavaScript engine and lives on the engine's own thread; every member runs there.
// Scripts see the global `twxHost` (timers, message posting, base64) and `sendMessage`.
class JavascriptEngineThread : public QObject {
    Q_OBJECT
public:
    JavascriptEngineThread();
    ~JavascriptEngineThread() override;

    // Makes the engine and publishes it on the handle, which it keeps.
    void setUp(std::shared_ptr<JavascriptEngineHandle> handle);
    JsEvaluationResult evaluate(const QString& code);
    void setGlobalText(const QString& name, const QString& text);
    void setBinaryData(QList<QByteArray> data);
    // Runs nothing once the handle is retired.
    void runQueued(QueuedScript script);
    // Calls `answer` once the promises of the queued scripts have settled, with the error text of
    // the first queued script that failed since the last call, or nothing.
    void whenQueuedSettled(std::function<void(std::optional<QString>)> answer);
    // From now on writeZip writes no archive: it keeps the texts of the slide parts
    // ("ppt/slides/slide<N>.xml", in slide order) of each archive, and answers a token of that
    // archive, which a queued script's promise settles with (QueuedScript::part).
    void keepSlidePartsOnly() { _keepSlideParts = true; }
    // The slide parts kept by the queued scripts settled so far, by their `part`.
    QMap<int, QStringList> takeSlideParts()
    {
        _archiveParts.clear();
        return std::exchange(_keptSlideParts, {});
    }
    // The texts the next archive writes for its slide parts in place of the script's, slide N's
    // at N - 1 (a null text keeps the script's); an archive with more slides fails.
    // setBinaryData drops them.
    void setSlideParts(QStringList parts) { _slideParts = std::move(parts); }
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
    QByteArray binaryData(int index) const;
    // The text an archive entry is written with: the slide part given for it, or its own.
    QString entryText(const QString& name, QString text);
    // The archive's token.
    QString keepSlideParts(const QJSValue& entries);
    void answerSettled();

    struct Timer {
        int scriptId;
        bool repeat;
    };

    QJSEngine* _engine = nullptr;
    std::shared_ptr<JavascriptEngineHandle> _handle;
    QJSValue _timers;                 // the polyfill's `__twxTimers`, looked up when a timer first fires
    QJSValue _awaitPromise;           // function (promise, id) that reports the settlement to `settle`
    QHash<int, Timer> _scriptTimers;  // Qt timer id -> script timer
    QHash<int, int> _timerByScriptId; // script timer id -> Qt timer id
    QHash<quint64, QJSValue> _promises;
    QList<QByteArray> _binaryData;
    qsizetype _firstIndex = 0; // the index of _binaryData's first entry
    std::optional<QString> _queuedFailure;
    int _unsettled = 0; // promises of queued scripts
    std::vector<std::function<void(std::optional<QString>)>> _settledAnswers;
    bool _keepSlideParts = false;
    // By the token writeZip answered for their archive, until a queued script settles with it.
    QHash<QString, QStringList> _archiveParts;
    quint64 _nextArchive = 1;
    QMap<int, QStringList> _keptSlideParts;
    QStringList _slideParts;
    QByteArray _result;
    QHash<quint64, std::function<void(JsSettlement)>> _pending;
    quint64 _nextPromiseId = 1;
};

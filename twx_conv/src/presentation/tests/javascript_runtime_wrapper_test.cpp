/*
 * Tests the JavaScript runtime wrapper against a real engine: evaluation results and their error
 * flag, globals, promise settlement under a time limit while the caller's event loop keeps
 * turning, the polyfill's timers, message channels, archives written through twxHost.writeZip,
 * queued scripts, slide parts passed from one engine to another, closing, and the log categories
 * that reach output. Each test makes its own runtime with getRuntime, and the ones that need
 * timers load the polyfill first. The helpers block on the wrapper's tasks with waitForTask, so
 * every check reads a finished result, and settle hands an evaluation straight on to
 * handlePromise.
 */
#include "presentation/javascript_runtime_wrapper.h"

#include "common/log.h"
#include "common/tests/log_rules.h"

#include "presentation/tests/task_ending.h"
#include "presentation/text_asset_reader.h"
#include "twx2/zip_archive.h"
#include "twx_conv/exceptions.h"

#include "wait_for_task.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Blocks on evaluateAsync and gives the bare result, without waiting for any promise the code
// returns.
JsEvaluationResult evaluate(JavascriptRuntimeWrapper& runtime, const QString& code)
{
    return waitForTask(runtime.evaluateAsync(code));
}

// Evaluates first, then hands that result to handlePromise with the limit, 5 s unless given. A
// value that is not a promise comes back as it is, as the "not a promise" case below shows.
JsEvaluationResult settle(JavascriptRuntimeWrapper& runtime, const QString& code, std::chrono::milliseconds limit = 5s)
{
    return waitForTask(runtime.handlePromise(evaluate(runtime, code), limit));
}

// The polyfill supplies the timer functions that the promise and timer tests call. A failed load
// is only an EXPECT, so the test still gets the runtime and fails again on its own checks.
std::unique_ptr<JavascriptRuntimeWrapper> runtimeWithPolyfill()
{
    auto runtime = getRuntime();
    TextAssetReader assets(TWX_CONV_TEST_ASSET_DIR);
    // The path is relative to the test asset directory given to the reader.
    const auto loaded = evaluate(*runtime, assets.readText("packages/twx_conv/src/presentation/js/polyfill.min.js"));
    EXPECT_FALSE(loaded.isError) << loaded.stringResult.toStdString();
    return runtime;
}

} // namespace

// Values come back as their text form, a thrown Error as "Name: message", and a thrown string as
// the string itself. A plain engine has no Twx2Conv global. None of these results carries a
// promise id.
TEST(JavascriptRuntimeWrapper, EvaluationAnswersTextFormAndErrorFlag)
{
    auto runtime = getRuntime();
    struct Case {
        const char* code;
        const char* text;
        bool isError;
    } cases[] = {
        {"1 + 2", "3", false},
        {"'a' + 'b'", "ab", false},
        {"(typeof Twx2Conv !== 'undefined' && Twx2Conv !== null)", "false", false},
        {"throw new TypeError('bad')", "TypeError: bad", true},
        {"throw 'plain text'", "plain text", true},
        {"this is not javascript", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto result = evaluate(*runtime, c.code);
        EXPECT_EQ(result.isError, c.isError);
        // Only the flag is checked for the syntax error; its message text is not compared.
        if (c.text) {
            EXPECT_EQ(result.stringResult.toStdString(), c.text);
        }
        EXPECT_EQ(result.promiseId, 0u);
    }
}

TEST(JavascriptRuntimeWrapper, GlobalsPersistBetweenEvaluationsAndTextsArriveUncompiled)
{
    auto runtime = getRuntime();
    evaluate(*runtime, "var counter = 41;");
    // The text holds quotes, a backslash and JSON-like content, yet it reads back unchanged, so
    // the global is set as a string and never evaluated as code.
    waitForTask(runtime->setGlobalText("input", "{\"a\": [1, 2]} '\"\\"));
    EXPECT_EQ(evaluate(*runtime, "counter + 1").stringResult, "42");
    EXPECT_EQ(evaluate(*runtime, "input").stringResult, "{\"a\": [1, 2]} '\"\\");
}

// Covers a promise fulfilled by a 30 ms timer, one already resolved (7 comes back as "7"), a value
// that is not a promise, and a rejection.
TEST(JavascriptRuntimeWrapper, PromiseSettlementIsAwaited)
{
    auto runtime = runtimeWithPolyfill();

    const auto fulfilled = settle(*runtime, "new Promise(function (resolve) { setTimeout(resolve, 30, 'done'); })");
    EXPECT_FALSE(fulfilled.isError);
    EXPECT_EQ(fulfilled.stringResult, "done");

    EXPECT_EQ(settle(*runtime, "Promise.resolve(7)").stringResult, "7");
    EXPECT_EQ(settle(*runtime, "'not a promise'").stringResult, "not a promise");

    // A rejection is thrown out of the wait as JavascriptRejectionError carrying the rejected
    // Error's text, not returned as a result with isError set.
    try {
        settle(*runtime, "new Promise(function (_, reject) { setImmediate(reject, new Error('no way')); })");
        FAIL() << "rejection not raised";
    } catch (const JavascriptRejectionError& error) {
        EXPECT_STREQ(error.what(), "Error: no way");
    }
}

TEST(JavascriptRuntimeWrapper, PendingPromiseEndsAtTheLimitWhileTheCallersLoopRuns)
{
    auto runtime = runtimeWithPolyfill();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 10 ms on the caller's loop for as long as the wait lasts.
    ticker.start(10);

    const auto started = std::chrono::steady_clock::now();
    const auto result = settle(*runtime, "new Promise(function () {})", 300ms);
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_TRUE(result.isError);
    // 10 ms of slack under the 300 ms limit, and 3 s above it for a loaded machine.
    EXPECT_GE(waited, 290ms);
    EXPECT_LT(waited, 3s);
    // A free loop would tick about 30 times in 300 ms; 5 is enough to show it was not blocked.
    EXPECT_GE(ticks, 5); // the caller's event loop was not blocked
}

TEST(JavascriptRuntimeWrapper, ScriptStillRunningAtTheLimitIsInterruptedAndTheEngineRunsAgain)
{
    auto runtime = runtimeWithPolyfill();
    const auto started = std::chrono::steady_clock::now();
    // The first timer spins forever, so the engine can only meet the limit by interrupting the
    // script, not by waiting for it to yield.
    const auto result = settle(*runtime, R"JS(
        new Promise(function () {
            setTimeout(function () { for (;;) {} }, 0);
            setTimeout(function () { sendMessage('jslog', '{}'); }, 1000);
        }))JS",
                               300ms);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(result.isError);
    // The message names the limit in milliseconds, here 300.
    EXPECT_EQ(result.stringResult, "The promise did not settle within 300 ms.");
    EXPECT_LT(waited, 3s);

    // The loop ended and the timers of the abandoned work are gone.
    EXPECT_EQ(evaluate(*runtime, "1 + 1").stringResult, "2");
    EXPECT_EQ(settle(*runtime, "new Promise(function (resolve) { setTimeout(resolve, 10, 'again'); })").stringResult,
              "again");
}

TEST(JavascriptRuntimeWrapper, PolyfillTimersRunInOrderAndCanBeCancelled)
{
    auto runtime = runtimeWithPolyfill();
    // Expected trace: the microtask runs first, then the zero-delay timeout with its extra
    // arguments 'x' and 'y', then the immediate, then three 5 ms interval ticks before the
    // interval clears itself, then the 300 ms timeout, and the promise resolves at 450 ms. The two
    // cancelled callbacks never appear.
    const auto result = settle(*runtime, R"JS(
        new Promise(function (resolve) {
            var order = [];
            var ticks = 0;
            setTimeout(function () { order.push('t300'); }, 300);
            var dropped = setTimeout(function () { order.push('dropped'); }, 10);
            clearTimeout(dropped);
            var droppedNow = setImmediate(function () { order.push('droppedNow'); });
            clearImmediate(droppedNow);
            setTimeout(function (a, b) { order.push('t0:' + a + b); }, 0, 'x', 'y');
            setImmediate(function () { order.push('immediate'); });
            queueMicrotask(function () { order.push('micro'); });
            var interval = setInterval(function () {
                order.push('i' + (++ticks));
                if (ticks === 3) clearInterval(interval);
            }, 5);
            setTimeout(function () { resolve(order.join(',')); }, 450);
        }))JS");
    EXPECT_EQ(result.stringResult, "micro,t0:xy,immediate,i1,i2,i3,t300");
}

// Two handlers register on "jslog". Only the first receives anything, text that is not JSON is
// never delivered, and "other" has no handler.
TEST(JavascriptRuntimeWrapper, MessagesReachTheChannelsHandlerOnce)
{
    auto runtime = getRuntime();
    std::vector<nlohmann::ordered_json> received;
    std::vector<nlohmann::ordered_json> second;
    runtime->onMessage("jslog", [&](const nlohmann::ordered_json& m) { received.push_back(m); });
    runtime->onMessage("jslog", [&](const nlohmann::ordered_json& m) { second.push_back(m); });

    evaluate(*runtime, R"JS(
        sendMessage('jslog', JSON.stringify({ level: 'info', message: 'hello', data: { n: 1 } }));
        sendMessage('other', '{}');
        sendMessage('jslog', 'not json');
    )JS");
    // Runs any pending job so that every sendMessage has run before the checks.
    waitForTask(runtime->executePendingJob());
    // Turns the caller's loop once so that any delivery posted to it has reached the handlers
    // before the counts are read.
    QCoreApplication::processEvents();

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dump(), R"({"level":"info","message":"hello","data":{"n":1}})");
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(runtime->hasMessageHandler("jslog"));
    EXPECT_FALSE(runtime->hasMessageHandler("other"));
}

TEST(JavascriptRuntimeWrapper, WrittenZipIsTakenOnceWithEveryFormOfContent)
{
    auto runtime = getRuntime();
    // The entry { binaryData: 0 } below refers to element 0 of this list.
    waitForTask(runtime->setBinaryData({QByteArray("\x89PNG", 4)}));
    // Each entry uses one form of content: a directory, text, an ArrayBuffer, base64 and a binary
    // data index. The script gets kResultToken back in place of the archive bytes.
    const auto result = evaluate(*runtime, R"JS(twxHost.writeZip([
        { name: 'ppt/', dir: true },
        { name: 'ppt/a.xml', text: '<a>\u00e4</a>' },
        { name: 'ppt/b.bin', bytes: new Uint8Array([0, 255, 16]).buffer },
        { name: 'ppt/c.bin', base64: 'AP8Q' },
        { name: 'ppt/d.png', binaryData: 0 }
    ]))JS");
    EXPECT_EQ(result.stringResult, QStringView(kResultToken));
    const auto archive = ZipArchive::decode(waitForTask(runtime->takeResult()));
    const auto& entries = archive.entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "ppt/");
    // Text is written as UTF-8, so the one accented letter becomes two bytes.
    EXPECT_EQ(archive.read(1), "<a>\xC3\xA4</a>");
    EXPECT_EQ(archive.read(2), QByteArray("\x00\xff\x10", 3));
    // The base64 entry must come out as the same three bytes as the ArrayBuffer entry.
    EXPECT_EQ(archive.read(3), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(archive.read(4), QByteArray("\x89PNG", 4));
    // The archive is taken once; a second take finds nothing.
    EXPECT_TRUE(waitForTask(runtime->takeResult()).isEmpty());

    // An entry in a form it does not know is refused, and the error names the entry.
    const auto refused = evaluate(*runtime, "twxHost.writeZip([{ name: 'x.bin', blob: {} }])");
    EXPECT_TRUE(refused.isError);
    EXPECT_TRUE(refused.stringResult.contains("x.bin")) << refused.stringResult.toStdString();
}

// A queued script whose promise counts (settles): the failure is taken once it has settled,
// a rejection is a failure, and one interrupted at the limit fails instead of holding the take.
TEST(JavascriptRuntimeWrapper, QueuedPromisesAreWaitedForBeforeTheirFailureIsTaken)
{
    auto runtime = runtimeWithPolyfill();
    // With settles set, a take waits for the script's promise before it reports.
    const auto queue = [&](const QString& code) { runtime->queueScript(QueuedScript{.code = code, .settles = true}); };
    queue(
        "var order = []; new Promise(function (resolve) { setTimeout(function () { order.push('late'); resolve(); }, 100); })");
    queue("order.push('soon'); Promise.resolve()");
    // 'late' is pushed and resolved 100 ms after 'soon', yet the take ends with no failure only
    // once both have settled, so the order reads "soon,late".
    EXPECT_EQ(waitForTask(runtime->takeQueuedFailure(5s)), std::nullopt);
    EXPECT_EQ(evaluate(*runtime, "order.join()").stringResult, "soon,late");

    queue("new Promise(function (_, reject) { setTimeout(reject, 20, new Error('first')); })");
    queue("Promise.reject(new Error('second'))");
    // 'second' rejects at once and 'first' after 20 ms. The take reports "Error: second", and the
    // next take finds no failure left.
    EXPECT_EQ(waitForTask(runtime->takeQueuedFailure(5s)), "Error: second");
    EXPECT_EQ(waitForTask(runtime->takeQueuedFailure(5s)), std::nullopt);

    queue("new Promise(function () {})");
    const auto started = std::chrono::steady_clock::now();
    // A promise that never settles fails at the 300 ms limit as interrupted, well under 3 s,
    // instead of holding the take; the engine then takes scripts again.
    const auto failure = waitForTask(runtime->takeQueuedFailure(300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains("interrupted")) << failure->toStdString();
    queue("Promise.resolve()");
    EXPECT_EQ(waitForTask(runtime->takeQueuedFailure(5s)), std::nullopt);
}

// An engine that keeps slide parts writes no archive: it keeps each archive's slide parts in
// slide order. Another writes given parts in place of its own, each with its own slide's head
// (its name follows its place), and refuses an archive with more slides than parts.
TEST(JavascriptRuntimeWrapper, SlidePartsAreKeptByOneEngineAndWrittenByAnother)
{
    // %1 is the slide number, so each part's head names its slide.
    const QString head = R"(<?xml version="1.0"?><p:sld><p:cSld name="Slide %1">)";
    const auto slide = [&](int number, const QString& body) { return head.arg(number) + body + "</p:cSld></p:sld>"; };
    // Each archive's parts are kept under its script's part, whatever order they are written in.
    auto writer = runtimeWithPolyfill();
    // From here on this engine keeps the slide parts of each archive instead of writing it.
    writer->keepSlidePartsOnly();
    const QString later = QStringLiteral(R"JS(new Promise(function (written) { setTimeout(function () {
        written(twxHost.writeZip([
            { name: 'ppt/slides/slide2.xml', text: '%2' },
            { name: 'ppt/slides/_rels/slide1.xml.rels', text: '<r/>' },
            { name: 'ppt/slides/slide1.xml', text: '%1' },
            { name: 'ppt/media/a.png', binaryData: 0 }])); }, 50); }))JS");
    const QString now =
        QStringLiteral("Promise.resolve(twxHost.writeZip([{ name: 'ppt/slides/slide1.xml', text: '%1' }]))");
    // Written 50 ms later, with slide2 listed before slide1, alongside a rels part and a media
    // part. Only slide1 and slide2 are kept, in that order, under part 7.
    writer->queueScript({.code = later.arg(slide(1, "<a/>"), slide(2, "<b/>")), .settles = true, .part = 7});
    writer->queueScript({.code = now.arg(slide(1, "<c/>")), .settles = true, .part = 3});
    // Settled without a part: nothing kept.
    writer->queueScript({.code = now.arg(slide(1, "<d/>")), .settles = true});
    ASSERT_FALSE(waitForTask(writer->takeQueuedFailure(5s)));
    EXPECT_TRUE(waitForTask(writer->takeResult()).isEmpty());
    const QMap<int, QStringList> kept = waitForTask(writer->takeSlideParts());
    // The map is ordered by part number, so part 3 comes before part 7 whatever the order of the
    // scripts.
    ASSERT_EQ(kept, (QMap<int, QStringList>{{3, {slide(1, "<c/>")}}, {7, {slide(1, "<a/>"), slide(2, "<b/>")}}}));
    // The parts are taken once.
    EXPECT_TRUE(waitForTask(writer->takeSlideParts()).isEmpty());

    auto runtime = getRuntime();
    // A null part keeps the engine's own.
    waitForTask(runtime->setSlideParts({kept[7][0], QString(), kept[3][0]}));
    const QString archive = QStringLiteral(R"JS(twxHost.writeZip([
        { name: 'ppt/slides/slide1.xml', text: '%1' },
        { name: 'ppt/slides/slide2.xml', text: '%2' },
        { name: 'ppt/slides/slide3.xml', text: '%3' },
        { name: 'ppt/presentation.xml', text: '<p/>' }]))JS");
    ASSERT_EQ(evaluate(*runtime, archive.arg(slide(1, ""), slide(2, ""), slide(3, ""))).stringResult,
              QStringView(kResultToken));
    const auto written = ZipArchive::decode(waitForTask(runtime->takeResult()));
    EXPECT_EQ(written.read(0), slide(1, "<a/>").toUtf8());
    EXPECT_EQ(written.read(1), slide(2, "").toUtf8());
    // Part 3's slide was kept with the head "Slide 1" and is written here with the head "Slide 3",
    // the head of its new place.
    EXPECT_EQ(written.read(2), slide(3, "<c/>").toUtf8());
    EXPECT_EQ(written.read(3), "<p/>");

    // The parts serve one archive; the next writes its own.
    ASSERT_EQ(evaluate(*runtime, "twxHost.writeZip([{ name: 'ppt/slides/slide1.xml', text: 'own' }])").stringResult,
              QStringView(kResultToken));
    EXPECT_EQ(ZipArchive::decode(waitForTask(runtime->takeResult())).read(0), "own");

    // One part for an archive of three slides is refused, and the error names slide2, the first
    // slide without a part.
    waitForTask(runtime->setSlideParts({slide(1, "<a/>")}));
    const auto refused = evaluate(*runtime, archive.arg(slide(1, ""), slide(2, ""), slide(3, "")));
    EXPECT_TRUE(refused.isError);
    EXPECT_TRUE(refused.stringResult.contains("ppt/slides/slide2.xml")) << refused.stringResult.toStdString();
    // Two parts, one of them null, for an archive of one slide is refused as well, and the error
    // gives both counts.
    waitForTask(runtime->setSlideParts({slide(1, "<a/>"), QString()}));
    const auto fewer = evaluate(
        *runtime, QString("twxHost.writeZip([{ name: 'ppt/slides/slide1.xml', text: '%1' }])").arg(slide(1, "")));
    EXPECT_TRUE(fewer.isError);
    EXPECT_TRUE(fewer.stringResult.contains("given for 2 slides; the presentation holds 1"))
        << fewer.stringResult.toStdString();
}

TEST(JavascriptRuntimeWrapper, EndsWhileAScriptLoops)
{
    auto runtime = runtimeWithPolyfill();
    QEventLoop loop;
    bool looping = false;
    // The message arrives just before the script enters its endless loop, so when it does, the
    // engine's thread is busy.
    runtime->onMessage("state", [&](const nlohmann::ordered_json&) {
        looping = true;
        loop.quit();
    });
    evaluate(*runtime, "setTimeout(function () { sendMessage('state', '{}'); for (;;) {} }, 0);");
    // If the message never comes, the loop quits after 5 s and the assertion fails instead of the
    // test hanging.
    QTimer::singleShot(5s, &loop, &QEventLoop::quit);
    if (!looping)
        loop.exec();
    ASSERT_TRUE(looping); // the loop runs on the engine's thread now
    QElapsedTimer closing;
    closing.start();
    runtime.reset(); // returns instead of hanging
    // A close that waited would wait out the grace before interrupting the loop.
    EXPECT_LT(closing.elapsed(), (JavascriptRuntimeWrapper::kCloseGrace / 5).count())
        << "the close waited for the engine";
}

// An engine closed in the middle of a long chain of promise jobs ends after the job it runs
// now, without being interrupted (which brings the engine down between promise jobs: this
// crashed), and its waits end on the spot.
TEST(JavascriptRuntimeWrapper, ClosingInTheMiddleOfPromiseJobsEndsAfterTheJobRunningNow)
{
    // The close lands at a point that depends on timing, so it is tried three times.
    for (int round = 0; round < 3; ++round) {
        auto runtime = runtimeWithPolyfill();
        QEventLoop loop;
        runtime->onMessage("state", [&](const nlohmann::ordered_json&) { loop.quit(); });
        // 5000 chained jobs, each building a 5000-character string. The message at n === 50 lets
        // the close land while the chain is still well short of its end.
        runtime->queueScript(QueuedScript{.code = R"JS(
            var chain = Promise.resolve();
            for (var i = 0; i < 5000; ++i) {
                chain = chain.then(function (n) {
                    var text = '';
                    for (var j = 0; j < 5000; ++j) text += String.fromCharCode(65 + j % 26);
                    if (n === 50) sendMessage('state', '{}');
                    return (n || 0) + 1;
                });
            }
            chain)JS",
                                          .settles = true});
        TaskEnding waiting;
        // A 60 s limit, so the take can only end early through the close.
        auto taking = recordEnding(runtime->takeQueuedFailure(60s), waiting);
        QTimer::singleShot(10s, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_FALSE(waiting.ended) << "the chain ended before the close";

        QElapsedTimer closing;
        closing.start();
        runtime->close();
        // The close returns within 100 ms and ends the take, marked as closed.
        EXPECT_LT(closing.elapsed(), 100) << "the close waited for the engine";
        EXPECT_TRUE(waiting.ended && waiting.closed);
        // The engine ends on its own thread, after its job running now.
        const QDeadlineTimer bound(10s);
        // The engine's thread ends on its own after the job it is running; this polls every 5 ms
        // for up to 10 s.
        while (!runtime->ended() && !bound.hasExpired())
            QThread::msleep(5);
        EXPECT_TRUE(runtime->ended());
    }
}

// Scripts handed over before the close and still queued do not run: the engine ends after the
// one it runs now.
TEST(JavascriptRuntimeWrapper, ScriptsQueuedBeforeTheCloseDoNotRun)
{
    auto runtime = runtimeWithPolyfill();
    QEventLoop loop;
    int ran = 0;
    runtime->onMessage("state", [&](const nlohmann::ordered_json&) { loop.quit(); });
    runtime->onMessage("ran", [&](const nlohmann::ordered_json&) { ++ran; });
    // Handed over while the engine is busy, so that its thread takes them in one go.
    const auto busy = [](int ms) {
        return QString("var until = Date.now() + %1; while (Date.now() < until) {}").arg(ms);
    };
    // The first script keeps the engine busy while the rest are handed over. The second sends
    // "state" and then spins for 300 ms, so the close arrives while it runs and the four scripts
    // after it are still queued.
    runtime->queueScript({.code = busy(200)});
    runtime->queueScript({.code = "sendMessage('state', '{}'); " + busy(300)});
    for (int i = 0; i < 4; ++i)
        runtime->queueScript({.code = "sendMessage('ran', '{}')"});
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    loop.exec();
    runtime->close();
    const QDeadlineTimer bound(10s);
    while (!runtime->ended() && !bound.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(runtime->ended());
    // Lets any "ran" message posted to the caller's loop arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

// Closing must not need the caller's event loop (at the application's exit it has ended): every
// wait ends on the close call itself, and later calls fail at once.
TEST(JavascriptRuntimeWrapper, ClosingEndsEveryWaitOnTheSpot)
{
    auto runtime = runtimeWithPolyfill();
    // The evaluation returns a promise that never settles. The next call runs an endless loop, so
    // neither wait could end on its own.
    const auto neverSettles = evaluate(*runtime, "new Promise(function () {})");
    TaskEnding promise;
    TaskEnding loop;
    auto waitingForPromise = recordEnding(runtime->handlePromise(neverSettles, 60s), promise);
    auto waitingForLoop = recordEnding(runtime->evaluateAsync("for (;;) {}"), loop);
    ASSERT_FALSE(promise.ended || loop.ended);

    runtime->close();
    EXPECT_TRUE(promise.ended && promise.closed);
    EXPECT_TRUE(loop.ended && loop.closed);
    // After the close, a new call fails at once with ConverterClosedError.
    EXPECT_THROW(waitForTask(runtime->evaluateAsync("1")), ConverterClosedError);
}

namespace {

// Categories of every message written while it lives.
class CategoryCapture {
public:
    // The message handler is a plain function with no context, so it finds the capture through the
    // static pointer from active(). The previous handler is put back on destruction.
    CategoryCapture() : _previous(qInstallMessageHandler(&CategoryCapture::handle)) { active() = this; }
    ~CategoryCapture()
    {
        qInstallMessageHandler(_previous);
        active() = nullptr;
    }
    std::vector<std::string> categories() const
    {
        std::lock_guard lock(_mutex);
        return _categories;
    }

private:
    static CategoryCapture*& active()
    {
        static CategoryCapture* capture = nullptr;
        return capture;
    }
    // Records the category of every message and passes nothing on to the previous handler. The
    // mutex covers messages written from other threads while the test reads the list.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString&)
    {
        if (CategoryCapture* capture = active()) {
            std::lock_guard lock(capture->_mutex);
            // A message without a category is recorded as an empty string.
            capture->_categories.push_back(context.category ? context.category : "");
        }
    }

    QtMessageHandler _previous;
    mutable std::mutex _mutex;
    std::vector<std::string> _categories;
};

} // namespace

// The compiler's remarks on the scripts are not the user's concern; the converter's own log is.
TEST(JavascriptRuntimeWrapper, ScriptCompilerRemarksStayOutOfTheOutput)
{
    CategoryCapture capture;
    const LogRules converterLog = LogRules::converterLogOn();
    auto runtime = getRuntime();
    // Calling f before the let line has run its declaration still works at run time and gives 2.
    // The check below is that no message from the script compiler reaches the handler.
    const auto result = evaluate(*runtime, "(function () { function f() { return l; } let l = 2; return f(); })()");
    EXPECT_EQ(result.stringResult.toStdString(), "2");
    // Applies the converter's log configuration, under which one warning is written.
    Log::config();
    Log::warn("still written");
    {
        // Error messages are turned off only for this block, so none is recorded.
        const LogRules errorOff(QStringLiteral("Twx2Convert.Error=false"));
        Log::error("not written");
    }

    const auto categories = capture.categories();
    EXPECT_EQ(std::count(categories.begin(), categories.end(), "qt.qml.compiler"), 0);
    EXPECT_EQ(std::count(categories.begin(), categories.end(), "Twx2Convert.Warn"), 1);
    EXPECT_EQ(std::count(categories.begin(), categories.end(), "Twx2Convert.Error"), 0);
}

// The receive run against fakes that write every call into one journal, so the order of
// requests, storage, conversion and callbacks can be read off directly.
#include "Entity/pj_param.h"
#include "Model/Driver/certificate_key_change_prompt.h"
#include "Model/UseCase/get_twx2_usecase.h"
#include "Utility/background_tasks.h"
#include "testing/manual_clock.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <utility>

#include <deque>

namespace get_twx2_usecase_test {

using Journal = std::vector<std::string>;
// The files that the fake receiver writes and the fake storage keeps, by path.
using Disk = std::map<QString, QByteArray>;

// The real receiver's requests and the real converter's work run on worker threads: those
// operations always suspend.
QCoro::Task<> workerTurn()
{
    // A 1 ms timer makes the coroutine resume from the event loop, so a test that ends or restarts
    // the run meanwhile gets the chance to act, as it would against real workers.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// Stands in for the projector connection: each call writes its entry to the journal, answers come
// from the queued checks and fetches, and the optional hooks let a test act at fixed points of a
// pass.
class FakeReceiver : public Twx2ReceiverIF {
public:
    FakeReceiver(Journal& journal, Disk& disk) : _journal(journal), _disk(disk) {}

    QCoro::Task<> init(QString ipAddr) override
    {
        _journal.push_back("init " + ipAddr.toStdString());
        // Runs before the suspension, so a hook that ends the run does so while the receiver is
        // still starting.
        if (duringInit)
            duringInit();
        co_await workerTurn();
    }
    QCoro::Task<CheckTwx2Response> checkTwx2() override
    {
        _journal.push_back("check");
        co_await workerTurn();
        // As the web client does when the projector shows another certificate key.
        if (keyChangePrompt) {
            // A refused key fails the check at once without using up a queued answer, and the
            // journal records which way the prompt answered.
            const bool accepted = co_await keyChangePrompt->acceptChangedKey(QStringLiteral("127.0.0.5"));
            _journal.push_back(accepted ? "key accepted" : "key refused");
            if (!accepted)
                co_return CheckTwx2Response::checkFailed;
        }
        // Queued answers are used once each, in order; once the queue is empty, afterChecks
        // repeats, which is fileNotFound unless a test sets another.
        const CheckTwx2Response r = checks.empty() ? afterChecks : checks.front();
        if (!checks.empty())
            checks.pop_front();
        // Runs after the answer is chosen but before the use case sees it, so a run ended here
        // still handles this pass's answer, as the test of a run started during the last pass
        // shows.
        if (afterCheck)
            afterCheck();
        co_return r;
    }
    QCoro::Task<FetchTwx2Result> requestTwx2(QString path) override
    {
        _journal.push_back("fetch into " + path.toStdString());
        // Runs before the suspension, so the paced tests stamp the clock's time at the moment the
        // fetch is asked for.
        if (onFetch)
            onFetch();
        co_await workerTurn();
        const FetchTwx2Result r = fetches.empty() ? afterFetches : fetches.front();
        if (!fetches.empty())
            fetches.pop_front();
        // Only a received file lands on the fake disk, under the requested path, with contents
        // numbered file1, file2 and so on across this receiver's fetches; refused or failed
        // fetches leave the disk as it was.
        if (r == FetchTwx2Result::received)
            _disk[path] = "file" + QByteArray::number(++_files);
        co_return r;
    }
    QCoro::Task<FileReceiveResult> notifyReceivedEnd() override
    {
        _journal.push_back("delete");
        co_await workerTurn();
        co_return FileReceiveResult::succeeded;
    }
    // Synchronous, so its journal entry comes exactly where the run releases the receiver.
    void dispose() override { _journal.push_back("dispose"); }

    // Answered in turn, then the `after` answer.
    std::deque<CheckTwx2Response> checks;
    CheckTwx2Response afterChecks = CheckTwx2Response::fileNotFound;
    std::deque<FetchTwx2Result> fetches;
    FetchTwx2Result afterFetches = FetchTwx2Result::received;
    std::function<void()> duringInit;
    std::function<void()> afterCheck;
    std::function<void()> onFetch;
    std::shared_ptr<CertificateKeyChangePromptIF> keyChangePrompt;

private:
    Journal& _journal;
    Disk& _disk;
    int _files = 0;
};

// Picks which FakeSave step throws: folder and storage fail the preparation before any fetch,
// while file and other fail the store after the file was fetched.
enum class SaveFailure { none, folder, storage, file, other };

// Keeps the folder tag and hands out one receiving path for every fetch; storing moves the fetched
// bytes from that path to one fixed cache name, so every stored file gets the same name.
class FakeSave : public SaveTwx2UsecaseIF {
public:
    FakeSave(Journal& journal, Disk& disk) : _journal(journal), _disk(disk) {}

    QCoro::Task<bool> updateSaveFolderPath(QString tag) override
    {
        _journal.push_back("folder " + tag.toStdString());
        // The base folder comes from the settings store.
        co_await workerTurn();
        if (failFolderPath)
            throw std::runtime_error("settings store unreadable");
        // True only when the tag differs from the last one; init passes an empty tag, which equals
        // the starting one, so init reports no change and a repeated tag gives true then false.
        const bool changed = tag != _tag;
        _tag = tag;
        co_return changed;
    }
    // An empty tag gives the base folder alone; tag B appends _B to it.
    QString saveFolderPath() const override { return "/base/20260307" + (_tag.isEmpty() ? QString() : "_" + _tag); }
    QCoro::Task<QString> prepareReceiving() override
    {
        _journal.push_back("prepare");
        // The free space is asked of the system on a worker thread.
        co_await workerTurn();
        if (failure == SaveFailure::folder)
            throw FolderCreationException("x");
        if (failure == SaveFailure::storage)
            throw StorageFullException();
        co_return kReceiving;
    }
    QString storeReceivedFile(QString receivedPath) override
    {
        // operator[] makes sure the received path exists on the disk, and the bytes are journalled
        // before any failure is thrown, so a failed store still shows which file it got.
        const QByteArray bytes = _disk[receivedPath];
        _journal.push_back("store " + bytes.toStdString());
        if (failure == SaveFailure::file)
            throw FileCreationException("x");
        if (failure == SaveFailure::other)
            throw std::runtime_error("x");
        const QString stored = "/base/20260307/.cache/143009.twx2";
        // extract removes the received path, so the file moves rather than being copied; the key
        // was created just above, so the extracted node is never empty.
        _disk[stored] = _disk.extract(receivedPath).mapped();
        return stored;
    }

    static constexpr const char* kReceiving = "/base/20260307/.cache/receiving.part";

    SaveFailure failure = SaveFailure::none;
    bool failFolderPath = false;

private:
    Journal& _journal;
    Disk& _disk;
    QString _tag;
};

// The journal entry that every fetch writes, since the fake save always hands out the same
// receiving path.
const std::string kFetch = std::string("fetch into ") + FakeSave::kReceiving;

// Counts the pages pending in one presentation: addSlide adds one and reports true once the count
// reaches the limit passed to init, outputPptx writes them, and waitedForRoom lets a test leave
// pages pending after a write.
class FakeConvert : public ConvertTwx2UsecasaeIF {
public:
    FakeConvert(Journal& journal, Disk& disk) : _journal(journal), _disk(disk) {}

    QCoro::Task<> init(int limit) override
    {
        _journal.push_back("convert init " + std::to_string(limit));
        // Waits its turn with a presentation being written.
        co_await workerTurn();
        _limit = limit;
        // init clears the pending count, so the pages of an ended run have to be written before
        // the next run's init, or they would be dropped here.
        pending = 0;
    }
    QCoro::Task<bool> addSlide(QString storedPath) override
    {
        // What is stored at the path handed on, under the name it was stored with.
        _journal.push_back("add " + _disk[storedPath].toStdString() + " as " +
                           QFileInfo(storedPath).fileName().toStdString());
        co_await workerTurn();
        ++pending;
        // With limit 20 and 19 already pending, the next add returns true, which asks the run for
        // a write in the same pass.
        co_return pending >= _limit;
    }
    QCoro::Task<> outputPptx() override
    {
        _journal.push_back("output " + std::to_string(pending));
        co_await workerTurn();
        // Thrown before pending changes, so the pages of a failed write stay pending for the next
        // write.
        if (failOutput)
            throw std::runtime_error("Failed to convert PPTX");
        // After a write, the files that waited for room become the pending ones, and the waiting
        // count goes back to zero.
        pending = std::exchange(waitedForRoom, 0);
    }
    QCoro::Task<bool> updateSaveFolderPath(QString path) override
    {
        _journal.push_back("convert folder " + path.toStdString());
        co_await workerTurn();
        ++foldersMoved;
        co_return true;
    }
    // The run reads the pending count here, for example to decide whether the end of a run has
    // pages to write.
    int slideNum() const override { return pending; }

    int pending = 0;
    // Files that waited for room: pending once the next presentation is written.
    int waitedForRoom = 0;
    int foldersMoved = 0;
    bool failOutput = false;

private:
    Journal& _journal;
    Disk& _disk;
    int _limit = 0;
};

// Runs the event loop until the task has ended or two seconds have passed; true when it ended.
bool endsInTime(QCoro::Task<> task)
{
    bool ended = false;
    // QCoro tasks start eagerly, so the watcher is already awaiting the task when the loop below
    // begins, and it sets ended once that task finishes.
    auto watch = [](QCoro::Task<> t, bool& flag) -> QCoro::Task<> {
        co_await std::move(t);
        flag = true;
    }(std::move(task), ended);
    QElapsedTimer timer;
    timer.start();
    while (!ended && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ended;
}

// Builds a run on the three fakes, which share one journal and one disk, registers callbacks that
// journal their names, and clears the journal after init so tests see only what follows.
struct Fixture {
    // The paced tests pass a manual clock and a one-second pause, all others the system clock and
    // a 1 ms pause; the fakes are declared before run, so they exist when this initializer hands
    // them over.
    explicit Fixture(std::shared_ptr<Clock> clock = systemClock(),
                     std::chrono::milliseconds pause = std::chrono::milliseconds(1))
        : run{receiver, save, convert, Logger("run"), pause, nullptr, std::move(clock)}
    {
        GetTwx2Callbacks& c = callbacks;
        // Each callback journals "cb " and its name, so the order of callbacks can be compared
        // with the fakes' entries.
        const auto note = [this](const char* name) {
            return [this, name] { journal.push_back(std::string("cb ") + name); };
        };
        c.pptxConvertFailed = note("pptxConvertFailed");
        c.pptxConvertComplete = note("pptxConvertComplete");
        c.pptxConverting = note("pptxConverting");
        c.pollingEnd = note("pollingEnd");
        c.polling = note("polling");
        c.fileReceiving = note("fileReceiving");
        // The run awaits these two, so they are coroutines that finish as soon as they have
        // journalled; the error code is journalled as its number.
        c.fileSaveFailed = [this](SaveFileErrorCode code) -> QCoro::Task<> {
            journal.push_back("cb fileSaveFailed " + std::to_string(static_cast<int>(code)));
            co_return;
        };
        c.fileSaveComplete = note("fileSaveComplete");
        c.fileSaving = note("fileSaving");
        c.pollingStop = note("pollingStop");
        c.storageFull = [this]() -> QCoro::Task<> {
            journal.push_back("cb storageFull");
            co_return;
        };
        // init runs before the callbacks are registered and the journal is cleared, so its folder
        // and converter entries never show up in the tests' journals.
        waitForTask(run.init("127.0.0.5"));
        run.registerCallbacks(c);
        journal.clear();
    }
    // Ends the run after the given number of checks and waits for its end.
    void runChecks(int checks)
    {
        int seen = 0;
        // Ends the run on the given check; seen lives on this stack frame, so the hook is cleared
        // once the run has ended.
        receiver->afterCheck = [this, &seen, checks] {
            if (++seen == checks)
                run.endPolling();
        };
        startLoop();
        // With false, this wait lasts until the run's end is reported; the forced-wait test shows
        // that true returns sooner.
        waitForTask(run.waitUntilEnd(false));
        receiver->afterCheck = nullptr;
    }
    // The loop runs as a background task, so the destructor and the tests can wait for it through
    // tasks.
    void startLoop() { tasks.start(run.startPolling(), "loop"); }
    // Waits for every background task, so no loop or init outlives the fakes and the journal it
    // writes to.
    ~Fixture() { waitForTask(tasks.waitForAll()); }
    // Copies the journal without the entries equal to any dropped string, in order; tests drop the
    // per-pass polling and check entries whose number they do not pin.
    Journal without(std::initializer_list<std::string> dropped) const
    {
        Journal out;
        for (const auto& e : journal)
            if (std::find(dropped.begin(), dropped.end(), e) == dropped.end())
                out.push_back(e);
        return out;
    }

    Journal journal;
    Disk disk;
    GetTwx2Callbacks callbacks;
    std::shared_ptr<FakeReceiver> receiver = std::make_shared<FakeReceiver>(journal, disk);
    std::shared_ptr<FakeSave> save = std::make_shared<FakeSave>(journal, disk);
    std::shared_ptr<FakeConvert> convert = std::make_shared<FakeConvert>(journal, disk);
    GetTwx2Usecase run;
    BackgroundTasks tasks{Logger("tasks")};
};

TEST(GetTwx2Usecase, InitPreparesFolderAndConverterInOrder)
{
    Journal journal;
    Disk disk;
    // Built without the fixture so that the journal keeps init's entries: an empty folder tag, a
    // converter limit of 20, then the converter moved to the base folder.
    GetTwx2Usecase run{std::make_shared<FakeReceiver>(journal, disk), std::make_shared<FakeSave>(journal, disk),
                       std::make_shared<FakeConvert>(journal, disk), Logger("run")};
    waitForTask(run.init("127.0.0.5"));
    EXPECT_EQ(journal, (Journal{"folder ", "convert init 20", "convert folder /base/20260307"}));
}

TEST(GetTwx2Usecase, ARunStartedForAProjectorPollsItsOwnAddressOnlyWhenFoundOnThePcsNetwork)
{
    const struct {
        bool isFindManualMode;
        std::string polled;
    } cases[] = {{true, "init 127.0.0.7"}, {false, "init " + kAccessPointIpAddress.toStdString()}};
    for (const auto& c : cases) {
        Fixture f;
        f.receiver->afterCheck = [&f] { f.run.endPolling(); };
        // The hook ends the run at its first check, so exactly one receiver init and one end
        // report are expected for each case.
        waitForTask(f.run.startFileReceive(QStringLiteral("127.0.0.7"), c.isFindManualMode, f.callbacks, f.tasks));
        waitForTask(f.run.waitUntilEnd(false));
        EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), c.polled), 1) << c.polled;
        EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "cb pollingEnd"), 1)
            << "the callbacks were registered";
    }
}

TEST(GetTwx2Usecase, AFailedPreparationPassesOutAndStartsNoLoop)
{
    Fixture f;
    // The settings store throws during preparation; the exception reaches the caller, and no loop
    // task or receiver init follows.
    f.save->failFolderPath = true;
    EXPECT_THROW(waitForTask(f.run.startFileReceive(QStringLiteral("127.0.0.7"), true, f.callbacks, f.tasks)),
                 std::runtime_error);
    EXPECT_EQ(f.tasks.running(), 0);
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "init 127.0.0.7"), 0);
}

TEST(GetTwx2Usecase, AReceivedFileIsDeletedOnTheProjectorOnlyAfterItIsStored)
{
    Fixture f;
    // The file offered at the first check is stored before the projector is asked to delete it,
    // and only then is it given to the converter; the second check finds nothing, the hook ends
    // the run, and the one pending page is written after dispose.
    f.receiver->checks = {CheckTwx2Response::fileExist, CheckTwx2Response::fileNotFound};
    f.runChecks(2);
    EXPECT_EQ(f.journal, (Journal{"init 127.0.0.5", "cb polling", "check", "cb fileReceiving", "prepare", kFetch,
                                  "cb fileSaving", "store file1", "delete", "cb fileSaveComplete",
                                  "add file1 as 143009.twx2", "cb polling", "check", "dispose", "cb pptxConverting",
                                  "output 1", "cb pptxConvertComplete", "cb pollingEnd"}));
}

TEST(GetTwx2Usecase, AFileThatCannotBeStoredStaysOnTheProjector)
{
    const struct {
        SaveFailure failure;
        Journal steps;
    } cases[] = {
        // No folder to receive into: nothing is fetched.
        {SaveFailure::folder, {"prepare", "cb fileSaveFailed 0"}},
        {SaveFailure::file, {"prepare", kFetch, "cb fileSaving", "store file1", "cb fileSaveFailed 1"}},
        {SaveFailure::other, {"prepare", kFetch, "cb fileSaving", "store file1", "cb fileSaveFailed 2"}},
    };
    // No case reaches delete, so the file stays on the projector whichever step failed; the second
    // check answers fileNotFound and ends the run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.back());
        Fixture f;
        f.save->failure = c.failure;
        f.receiver->checks = {CheckTwx2Response::fileExist};
        f.runChecks(2);
        Journal expected{"init 127.0.0.5", "cb fileReceiving"};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        expected.insert(expected.end(), {"dispose", "cb pollingEnd"});
        EXPECT_EQ(f.without({"cb polling", "check"}), expected);
    }
}

TEST(GetTwx2Usecase, AFullDiskFetchesNothingWritesThePendingPagesAndKeepsTheFileOnTheProjector)
{
    Fixture f;
    // With three pages waiting and storage full, the run reports it, fetches nothing, writes the
    // three pages straight away and ends; the one check is the one whose hook ends the run.
    f.convert->pending = 3;
    f.save->failure = SaveFailure::storage;
    f.receiver->checks = {CheckTwx2Response::fileExist};
    f.runChecks(1);
    EXPECT_EQ(f.without({"cb polling", "check"}),
              (Journal{"init 127.0.0.5", "cb fileReceiving", "prepare", "cb storageFull", "cb pptxConverting",
                       "output 3", "cb pptxConvertComplete", "dispose", "cb pollingEnd"}));
}

TEST(GetTwx2Usecase, AFailedFetchOrCheckGoesOnWithTheNextPass)
{
    Fixture f;
    f.receiver->afterFetches = FetchTwx2Result::failed;
    // A failed check and a failed fetch each end only their own pass: a third check follows the
    // failed fetch, and nothing is stored, deleted or reported as a failed save.
    f.receiver->checks = {CheckTwx2Response::checkFailed, CheckTwx2Response::fileExist};
    f.runChecks(3);
    EXPECT_EQ(f.without({"cb polling"}), (Journal{"init 127.0.0.5", "check", "check", "cb fileReceiving", "prepare",
                                                  kFetch, "check", "dispose", "cb pollingEnd"}));
}

// Counts the loop's waits between passes, so that a test moves the time on once the loop waits.
class PassClock : public ManualClock {
public:
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override
    {
        // Counted before the wait starts, so a rise in the count means the loop is now parked on
        // the clock.
        ++waits;
        co_await ManualClock::sleepFor(duration);
    }

    int waits = 0;
};

// Runs the event loop until done() holds; false when five seconds passed first.
bool holdsInTime(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A run whose passes are one second apart on a clock that the test moves on; the projector
// offers a file at every pass that is too large to store, unless a case says otherwise.
struct PacedRun {
    static constexpr std::chrono::seconds kPass{1};

    PacedRun()
    {
        f.receiver->afterChecks = CheckTwx2Response::fileExist;
        f.receiver->afterFetches = FetchTwx2Result::tooLarge;
        // Records the clock's whole seconds at every fetch request; the first pass runs at second
        // 0.
        f.receiver->onFetch = [this] {
            fetchedAt.push_back(std::chrono::duration_cast<std::chrono::seconds>(clock->monotonicNow()).count());
        };
    }
    // Lets the loop make this many passes, then ends the run.
    void runPasses(int passes)
    {
        // Passes are counted from the clock's current total, so the same paced run can be run
        // again after a new init.
        const int waitsBefore = clock->waits;
        int seen = 0;
        f.receiver->afterCheck = [this, &seen, passes] {
            if (++seen == passes)
                f.run.endPolling();
        };
        f.startLoop();
        for (int pass = 1; pass <= passes; ++pass) {
            // The clock moves on only once the loop waits, so each pass sees the clock exactly one
            // second later than the one before.
            ASSERT_TRUE(holdsInTime([&] { return clock->waits >= waitsBefore + pass; })) << "pass " << pass;
            clock->advance(kPass);
        }
        waitForTask(f.run.waitUntilEnd(false));
        f.receiver->afterCheck = nullptr;
    }

    std::shared_ptr<PassClock> clock = std::make_shared<PassClock>();
    // Declared after clock, so the fixture is built with the PassClock and a one-second pause.
    Fixture f{clock, kPass};
    // The seconds of the clock at which the file was fetched.
    std::vector<long> fetchedAt;
};

TEST(GetTwx2Usecase, AFileTooLargeToStoreIsFetchedAgainOnlyAfterAWaitThatDoublesUntilTheOfferChanges)
{
    const auto E = CheckTwx2Response::fileExist;
    const auto N = CheckTwx2Response::fileNotFound;
    const auto large = FetchTwx2Result::tooLarge;
    const auto received = FetchTwx2Result::received;
    const struct {
        const char* name;
        std::deque<CheckTwx2Response> checks;
        std::deque<FetchTwx2Result> fetches;
        int passes;
        std::vector<long> fetchedAt;
    } cases[] = {
        // Waits of 2, 4, 8 and 16 passes; every pass still checks.
        {"offered at every pass", {}, {}, 31, {0, 2, 6, 14, 30}},
        // The wait was 4 s from second 2; no file at second 3 starts it over.
        {"gone from the projector for a pass", {E, E, E, N}, {}, 7, {0, 2, 4, 6}},
        // A file received at second 2: the next refusal waits 2 s again, not 4.
        {"followed by a file that is received", {}, {large, received}, 6, {0, 2, 3, 5}},
    };
    // Pass n checks at second n-1, so a run of n passes covers seconds 0 to n-1, and the check
    // count equals the passes even while fetching is held back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacedRun paced;
        paced.f.receiver->checks = c.checks;
        paced.f.receiver->fetches = c.fetches;
        paced.runPasses(c.passes);
        EXPECT_EQ(paced.fetchedAt, c.fetchedAt);
        EXPECT_EQ(std::count(paced.f.journal.begin(), paced.f.journal.end(), "check"), c.passes);
        // A file too large to store is never deleted on the projector.
        EXPECT_EQ(std::count(paced.f.journal.begin(), paced.f.journal.end(), "delete"),
                  std::count(c.fetches.begin(), c.fetches.end(), received));
    }
}

TEST(GetTwx2Usecase, ANewRunFetchesAFileTooLargeToStoreAtItsFirstPass)
{
    PacedRun paced;
    // Refused at seconds 0 and 2: not fetched again before second 6 in this run.
    paced.runPasses(3);
    ASSERT_EQ(paced.fetchedAt, (std::vector<long>{0, 2}));

    // A new init starts a fresh backoff, so the file is fetched again at second 3, although this
    // run's wait would have lasted until second 6.
    waitForTask(paced.f.run.init("127.0.0.6"));
    paced.runPasses(1);
    EXPECT_EQ(paced.fetchedAt, (std::vector<long>{0, 2, 3}));
}

TEST(GetTwx2Usecase, TheTwentiethFileIsWrittenInItsOwnPass)
{
    Fixture f;
    // With 19 pending and a limit of 20, the first stored file fills the presentation, so it is
    // written before the next pass polls, and the end of the run has nothing left to write.
    f.convert->pending = 19;
    f.receiver->checks = {CheckTwx2Response::fileExist};
    f.runChecks(2);
    const Journal expectedTail{"add file1 as 143009.twx2", "cb pptxConverting", "output 20", "cb pptxConvertComplete",
                               "cb polling"};
    const auto at = std::search(f.journal.begin(), f.journal.end(), expectedTail.begin(), expectedTail.end());
    EXPECT_NE(at, f.journal.end());
    // Nothing pending at the end: no second presentation.
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "cb pptxConverting"), 1);
}

TEST(GetTwx2Usecase, AFailedPresentationIsReportedAndTheRunGoesOn)
{
    Fixture f;
    // 19 pending plus one file per pass: writes fail at 20 pages, at 21, and at the end of the
    // run, three reports in all, and the run still reaches pollingEnd.
    f.convert->pending = 19;
    f.convert->failOutput = true;
    f.receiver->checks = {CheckTwx2Response::fileExist, CheckTwx2Response::fileExist};
    f.runChecks(2);
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "cb pptxConvertFailed"), 3);
    EXPECT_EQ(f.journal.back(), "cb pollingEnd");
}

TEST(GetTwx2Usecase, EndBeforeTheLoopEndsTheRunOnceItsLastPresentationIsWritten)
{
    Fixture f;
    f.convert->pending = 2;
    // Two end requests before any loop has started act as one: the two pending pages are written
    // once, and the end is reported once.
    f.run.endPolling();
    f.run.endPolling();
    waitForTask(f.run.waitUntilEnd(false));
    EXPECT_EQ(f.journal, (Journal{"cb pptxConverting", "output 2", "cb pptxConvertComplete", "cb pollingEnd"}));
    EXPECT_EQ(f.convert->pending, 0);
}

// A file that waited for room is pending once the run's last presentation is written: it is
// written too, in one of its own, and not left behind when the run ends.
TEST(GetTwx2Usecase, TheEndOfARunWritesTheFilesThatWaitedForRoomToo)
{
    Fixture f;
    f.convert->pending = 2;
    f.convert->waitedForRoom = 1;
    f.run.endPolling();
    waitForTask(f.run.waitUntilEnd(false));
    EXPECT_EQ(f.journal, (Journal{"cb pptxConverting", "output 2", "cb pptxConvertComplete", "cb pptxConverting",
                                  "output 1", "cb pptxConvertComplete", "cb pollingEnd"}));
    EXPECT_EQ(f.convert->pending, 0);
}

TEST(GetTwx2Usecase, ForcedWaitCompletesAtOnceAndTheLoopStillFinishes)
{
    Fixture f;
    // A few event turns let the loop begin its first pass before the forced wait.
    f.startLoop();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The forced wait returns before pollingEnd is journalled; the unforced wait after it still
    // sees the loop finish and report its end.
    waitForTask(f.run.waitUntilEnd(true));
    EXPECT_NE(f.journal.back(), "cb pollingEnd");
    waitForTask(f.run.waitUntilEnd(false));
    EXPECT_EQ(f.journal.back(), "cb pollingEnd");
}

TEST(GetTwx2Usecase, ANewRunWaitsForThePreviousLoopSoOnlyOneLoopPolls)
{
    Fixture f;
    f.startLoop();
    // One event turn lets the first loop start before the second init.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    waitForTask(f.run.init("127.0.0.6"));
    f.startLoop();
    QElapsedTimer timer;
    timer.start();
    // Runs events until the new run has started its receiver, for at most two seconds.
    while (std::find(f.journal.begin(), f.journal.end(), "init 127.0.0.6") == f.journal.end() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.run.endPolling();
    waitForTask(f.run.waitUntilEnd(false));

    // The old loop ended (without an end request) before the new run was prepared and started.
    const Journal handOver{
        "dispose", "cb pollingStop", "folder ", "convert init 20", "convert folder /base/20260307", "init 127.0.0.6"};
    EXPECT_NE(std::search(f.journal.begin(), f.journal.end(), handOver.begin(), handOver.end()), f.journal.end());
    // Each of the two runs disposes its receiver once.
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "dispose"), 2);
}

TEST(GetTwx2Usecase, AnEndRequestedWhileTheRunStartsEndsThatRun)
{
    // Each run follows an earlier run that was ended, as every connection after the first does.
    const struct {
        const char* name;
        bool duringPreparation;
    } cases[] = {{"while the folder and converter are prepared", true}, {"while the receiver starts", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A complete earlier run, so the fixture's run has already ended once before this init.
        f.runChecks(1);
        f.journal.clear();
        bool prepared = false;
        // init runs as a background task, so the test can act while it is suspended.
        f.tasks.start(
            [](Fixture& f, bool& prepared) -> QCoro::Task<> {
                co_await f.run.init("127.0.0.6");
                prepared = true;
            }(f, prepared),
            "init");
        // Either ends the run while init is suspended in the folder and converter preparation, or
        // ends it from the receiver's hook during its init.
        if (c.duringPreparation) {
            ASSERT_FALSE(prepared) << "the preparation suspends";
            f.run.endPolling();
        } else {
            f.receiver->duringInit = [&f] { f.run.endPolling(); };
        }
        // The end request made during init has to stop the loop started afterwards: the run ends
        // in time, reports pollingEnd last and checks at most once.
        ASSERT_TRUE(endsInTime(f.tasks.waitForAll()));
        f.startLoop();
        EXPECT_TRUE(endsInTime(f.run.waitUntilEnd(false))) << "the end request was lost";
        EXPECT_TRUE(endsInTime(f.tasks.waitForAll())) << "the loop still polls";
        EXPECT_EQ(f.journal.back(), "cb pollingEnd");
        EXPECT_LE(std::count(f.journal.begin(), f.journal.end(), "check"), 1);
        f.receiver->duringInit = nullptr;
    }
}

// The user leaves the question about a projector's changed certificate key open, and the
// connection ends (a Disconnect, or the exit): the run must not wait for the answer.
TEST(GetTwx2Usecase, TheEndOfARunWithdrawsTheQuestionItsReceiverWaitsOn)
{
    Journal journal;
    Disk disk;
    const auto receiver = std::make_shared<FakeReceiver>(journal, disk);
    // The run is given the same prompt that the receiver asks through, so the run can withdraw the
    // open question when it ends.
    const auto prompt = std::make_shared<CertificateKeyChangePrompt>(Logger("prompt"));
    const auto answered = std::make_shared<AsyncEvent>();
    bool asked = false;
    // Marks that the question was asked, then waits for an answer that the test gives only after
    // the run has ended.
    prompt->setHandler([answered, &asked](QString) -> QCoro::Task<bool> {
        asked = true;
        co_await answered->wait();
        co_return true;
    });
    receiver->keyChangePrompt = prompt;
    GetTwx2Usecase run{receiver,
                       std::make_shared<FakeSave>(journal, disk),
                       std::make_shared<FakeConvert>(journal, disk),
                       Logger("run"),
                       std::chrono::milliseconds(1),
                       prompt};
    BackgroundTasks tasks{Logger("tasks")};
    waitForTask(run.init("127.0.0.5"));
    tasks.start(run.startPolling(), "loop");
    QElapsedTimer timer;
    timer.start();
    while (!asked && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(asked);

    // Ending the run has to settle the open question as a refusal; the fake then fails the check,
    // and the run ends without the user's answer.
    run.endPolling();
    EXPECT_TRUE(endsInTime(run.waitUntilEnd(false))) << "the run waits for the user's answer";
    EXPECT_NE(std::find(journal.begin(), journal.end(), "key refused"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "key accepted"), journal.end());

    // The dialog left open is answered later; nothing waits for it any more.
    answered->set();
    EXPECT_TRUE(endsInTime(tasks.waitForAll()));
}

TEST(GetTwx2Usecase, ANewRunStartedDuringTheLastPassOfTheEndedRunKeepsItsPages)
{
    Fixture f;
    f.convert->pending = 2;
    f.receiver->checks = {CheckTwx2Response::fileExist};
    // The previous connection ends and the next one connects while the last file is fetched.
    f.receiver->afterCheck = [&f] {
        f.receiver->afterCheck = nullptr;
        f.run.endPolling();
        f.tasks.start(f.run.init("127.0.0.6"), "next run");
    };
    f.startLoop();
    // Waits for both the ended loop and the next run's init.
    ASSERT_TRUE(endsInTime(f.tasks.waitForAll()));
    const Journal firstRun{kFetch,
                           "cb fileSaving",
                           "store file1",
                           "delete",
                           "cb fileSaveComplete",
                           "add file1 as 143009.twx2",
                           "dispose",
                           "cb pptxConverting",
                           "output 3",
                           "cb pptxConvertComplete",
                           "cb pollingEnd",
                           "folder ",
                           "convert init 20"};
    EXPECT_NE(std::search(f.journal.begin(), f.journal.end(), firstRun.begin(), firstRun.end()), f.journal.end())
        << "the ended run writes its three files before the next run starts its converter";

    f.journal.clear();
    // The new run starts from zero pending pages, so its one file is written as output 1 when the
    // run ends.
    f.receiver->checks = {CheckTwx2Response::fileExist};
    f.runChecks(2);
    EXPECT_EQ(f.journal.front(), "init 127.0.0.6");
    EXPECT_NE(std::find(f.journal.begin(), f.journal.end(), "output 1"), f.journal.end());
    EXPECT_EQ(f.journal.back(), "cb pollingEnd");
}

TEST(GetTwx2Usecase, AFolderChangeReportsTheSaveResultAndMovesTheConverter)
{
    Fixture f;
    // Counted after init, which has already moved the converter once.
    const int movedAtInit = f.convert->foldersMoved;
    // The save reports whether the tag changed, true and then false, and the converter is moved to
    // the tagged folder both times.
    EXPECT_TRUE(waitForTask(f.run.setFolderPath("B")));
    EXPECT_FALSE(waitForTask(f.run.setFolderPath("B")));
    EXPECT_EQ(f.journal,
              (Journal{"folder B", "convert folder /base/20260307_B", "folder B", "convert folder /base/20260307_B"}));
    // The pending pages go to the previous folder in the background; the end of the run waits for them.
    waitForTask(f.run.waitUntilEnd(false));
    EXPECT_EQ(f.convert->foldersMoved, movedAtInit + 2);
}

} // namespace get_twx2_usecase_test

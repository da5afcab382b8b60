// The converter run in the test worker, which misbehaves on the file that TWX_CONV_TEST_WORKER
// names: each hard limit refuses that file by name and the presentation holds the others.
#include "worker/parent/worker_presentation_converter.h"

#include "common/address_sanitizer.h"
#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "wait_for_task.h"
#include "closing_watch.h"
#include "roomy_worker_limits.h"
#include "wait_until_ended.h"
#include "worker/parent/worker_limits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <thread>

namespace {

int writtenSlides(const QByteArray& pptx)
{
    return testfiles::slideCount(testfiles::readZip(pptx));
}

using namespace std::chrono_literals;

// Turns the event loop, which hears of a worker's end, until the process is gone (reaped); at
// most 5 s. Whether it is gone.
bool turnUntilGone(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    while (::kill(static_cast<pid_t>(pid), 0) == 0 && waited.elapsed() < 5000) {
        QEventLoop turn;
        QTimer::singleShot(5, &turn, &QEventLoop::quit);
        turn.exec();
    }
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

const std::uint64_t kResidentBound = underAddressSanitizer() ? 768 : 256;
// The CPU budget of a file that a spinning worker is ended at. The small files of these tests
// take a few tens of milliseconds to read, even unoptimised under the sanitizer.
constexpr auto kCpuBudget = 300ms;
// The test worker's spin burns 1 s of CPU time: a budget of 1.6 s holds one, not two.
constexpr auto kSpinBudget = 1600ms;
// Plain files fit in it (the worker holds less than 48 MiB with them), one check of a 32 MiB
// picture beside the library (33 MiB) does not.
const std::uint64_t kPictureCheckBound = 60;

// The files of a presentation, one, two and four pages: the slides written tell which are in.
struct Files {
    std::vector<std::pair<QString, QByteArray>> files;

    explicit Files(std::vector<QString> names)
    {
        int pages = 1;
        for (const QString& name : names) {
            testfiles::Entries entries;
            for (int page = 1; page <= pages; ++page)
                entries.emplace_back("page_" + std::to_string(page) + ".svg", testfiles::svgPage(testfiles::rect()));
            files.emplace_back(name, testfiles::makeZip(entries));
            pages *= 2;
        }
    }
    int slidesOf(const std::vector<QString>& names) const
    {
        int slides = 0;
        for (std::size_t at = 0; at < files.size(); ++at) {
            if (std::find(names.begin(), names.end(), files[at].first) != names.end())
                slides += 1 << at;
        }
        return slides;
    }
};

class WorkerConverterTest : public ::testing::Test {
protected:
    void SetUp() override { qunsetenv("TWX_CONV_TEST_WORKER"); }
    void TearDown() override { qunsetenv("TWX_CONV_TEST_WORKER"); }

    static std::unique_ptr<WorkerPresentationConverter> converter(const std::string& hook, WorkerLimits limits)
    {
        qputenv("TWX_CONV_TEST_WORKER", QByteArray::fromStdString(hook));
        auto made =
            std::make_unique<WorkerPresentationConverter>(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, limits);
        waitForTask(made->init({}));
        return made;
    }

    // Adds every file; the refusals by file name.
    static std::map<QString, std::string> addAll(WorkerPresentationConverter& converter, const Files& files)
    {
        std::map<QString, std::string> refused;
        for (const auto& [name, bytes] : files.files) {
            try {
                waitForTask(converter.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes, name)));
            } catch (const Twx2Exception& e) {
                refused[name] = e.what();
            }
        }
        return refused;
    }
};

TEST_F(WorkerConverterTest, EachLimitRefusesTheFileByNameAndTheOthersAreWritten)
{
    struct Case {
        const char* action;
        std::function<void(WorkerLimits&)> tighten;
        const char* reason;
        bool underSanitizer = true;
    };
    const Case cases[] = {
        // The kernel refuses the allocation: the worker answers that the file did not fit. Each
        // kernel limit alone, the resident bound far behind it.
        {"memory",
         [](WorkerLimits& l) {
             l.addressSpaceBytes = 1024ULL * 1024 * 1024;
             l.dataBytes = 0;
             l.residentBytes = 1536ULL * 1024 * 1024;
         },
         "not enough memory", false},
        {"memory",
         [](WorkerLimits& l) {
             l.addressSpaceBytes = 0;
             l.dataBytes = 384ULL * 1024 * 1024;
             l.residentBytes = 1024ULL * 1024 * 1024;
         },
         "not enough memory", false},
        // The sanitizer's worker holds more before it reads a file.
        {"memory", [](WorkerLimits& l) { l.residentBytes = kResidentBound * 1024 * 1024; },
         underAddressSanitizer() ? "the converter's worker used more than 768 MiB of memory"
                                 : "the converter's worker used more than 256 MiB of memory"},
        // The watch goes on while the worker is quiet, and sees what it allocates after.
        {"allocate-late", [](WorkerLimits& l) { l.residentBytes = kResidentBound * 1024 * 1024; },
         underAddressSanitizer() ? "the converter's worker used more than 768 MiB of memory"
                                 : "the converter's worker used more than 256 MiB of memory"},
        // A peak let go before the answer, the watchdog's own looks an hour apart: the look at
        // the answer reads the peak the kernel kept, not the memory held then.
        {"peak",
         [](WorkerLimits& l) {
             l.residentBytes = kResidentBound * 1024 * 1024;
             l.lookPeriod = 1h;
         },
         underAddressSanitizer() ? "the converter's worker used more than 768 MiB of memory"
                                 : "the converter's worker used more than 256 MiB of memory"},
        {"cpu", [](WorkerLimits& l) { l.fileCpu = kCpuBudget; },
         "the converter's worker used more than 300 ms of CPU time"},
        // A worker whose CPU time stands still is ended by the stall limit, one that goes on
        // without end by the wait's wall time.
        {"sleep", [](WorkerLimits& l) { l.stall = 2s; }, "the converter's worker made no progress for 2000 ms"},
        {"sleep", [](WorkerLimits& l) { l.wall = 5s; }, "the converter's worker took longer than 5000 ms"},
        {"crash", [](WorkerLimits&) {}, "the converter's worker failed (signal 6"},
        {"wrong-answer", [](WorkerLimits&) {},
         "the converter's worker broke the protocol (an answer of kind ready to a file)"},
    };
    for (const Case& c : cases) {
        if (underAddressSanitizer() && !c.underSanitizer)
            continue;
        SCOPED_TRACE(std::string(c.action) + ": " + c.reason);
        WorkerLimits limits = roomyWorkerLimits();
        c.tighten(limits);
        auto made = converter(std::string(c.action) + ":b.twx2", limits);
        const Files files({"a.twx2", "b.twx2", "c.twx2"});
        const auto refused = addAll(*made, files);
        ASSERT_EQ(refused.size(), 1u);
        ASSERT_EQ(refused.begin()->first, "b.twx2");
        EXPECT_EQ(refused.begin()->second.rfind("b.twx2 left out: ", 0), 0u) << refused.begin()->second;
        EXPECT_NE(refused.begin()->second.find(c.reason), std::string::npos) << refused.begin()->second;
        const PresentationResult result = waitForTask(made->convert({}));
        EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"a.twx2", "c.twx2"}));
    }
}

// A picture whose check passes the worker's resident bound is the file's that holds it: the file
// is answered once its pictures are checked, so the plain files after it are not blamed. The
// check decodes a picture of 32 MiB (16 bits a channel), within what a file may decode with
// 100 KB beside it.
TEST_F(WorkerConverterTest, PictureChecksPastTheMemoryAreBlamedOnTheirFile)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's worker is bounded far above what the checks take";
    Files files({"a.twx2", "b.twx2", "c.twx2"});
    files.files[0].second = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::svgImage("p", "p.png"))},
                                                {"p.png", testfiles::kindPng(2040, 2040, 16, 6)},
                                                {"notes.bin", testfiles::noiseBytes(100 * 1024)}});
    WorkerLimits limits = roomyWorkerLimits();
    limits.residentBytes = kPictureCheckBound * 1024 * 1024;
    auto made = converter("", limits);
    const auto refused = addAll(*made, files);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.begin()->first, "a.twx2");
    EXPECT_NE(refused.begin()->second.find("the converter's worker used more than"), std::string::npos)
        << refused.begin()->second;
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), files.slidesOf({"b.twx2", "c.twx2"}));
}

// A file is refused for the CPU time it takes, not for the time the machine takes: one that waits
// 2 s for little CPU is read, one that spins is ended at its budget.
TEST_F(WorkerConverterTest, AFileIsRefusedForItsCpuTimeNotForItsWallTime)
{
    WorkerLimits limits = roomyWorkerLimits();
    limits.fileCpu = kCpuBudget;
    limits.stall = 10s;
    auto made = converter("slow:b.twx2,cpu:c.twx2", limits);
    const Files files({"a.twx2", "b.twx2", "c.twx2"});
    const auto refused = addAll(*made, files);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.begin()->second, "c.twx2 left out: the converter's worker used more than 300 ms of CPU time");
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), files.slidesOf({"a.twx2", "b.twx2"}));
}

// Each file has its whole budget, however much of theirs the files before it used.
TEST_F(WorkerConverterTest, ALaterFileHasItsWholeBudgetAfterAnEarlierOneUsedMostOfItsOwn)
{
    WorkerLimits limits = roomyWorkerLimits();
    limits.fileCpu = kSpinBudget;
    auto made = converter("spin:a.twx2,spin:b.twx2", limits);
    const Files files({"a.twx2", "b.twx2", "c.twx2"});
    EXPECT_EQ(addAll(*made, files), (std::map<QString, std::string>{}));
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData),
              files.slidesOf({"a.twx2", "b.twx2", "c.twx2"}));
}

// The kernel holds the CPU budget: a worker that spins while the parent's event loop is blocked
// is ended at its budget all the same.
TEST_F(WorkerConverterTest, TheKernelEndsASpinningWorkerWhileTheEventLoopIsBlocked)
{
    WorkerLimits limits = roomyWorkerLimits();
    limits.fileCpu = kCpuBudget;
    auto made = converter("cpu:b.twx2", limits);
    const Files files({"a.twx2", "b.twx2"});
    waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(files.files[0].second, "a.twx2")));
    // Blocked once b.twx2 is on its way, before the worker can have spun its budget; the block
    // lasts thirty times that budget, and ends once the worker is seen ended.
    qint64 pid = 0;
    bool endedInTheBlock = false;
    QTimer::singleShot(100ms, [&] {
        pid = made->workerPid();
        endedInTheBlock = waitWithoutTheEventLoopUntilEnded(pid, 10s);
    });
    try {
        waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(files.files[1].second, "b.twx2")));
        ADD_FAILURE() << "b.twx2 was accepted";
    } catch (const Twx2Exception& e) {
        EXPECT_EQ(std::string(e.what()), "b.twx2 left out: the converter's worker used more than 300 ms of CPU time");
    }
    EXPECT_TRUE(endedInTheBlock) << pid;
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), files.slidesOf({"a.twx2"}));
}

// The kept files wait on disk; where no temporary file can be made, in memory.
TEST_F(WorkerConverterTest, AWorkerKilledMidFileIsReplacedAndGoesOnWithTheKeptFiles)
{
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    // A file for a folder: no temporary file can be made in it.
    for (const char* folder : {"", "/dev/null"}) {
        SCOPED_TRACE(folder);
        if (*folder != '\0')
            qputenv("TMPDIR", folder);
        auto made = converter("sleep:b.twx2", roomyWorkerLimits());
        const Files files({"a.twx2", "b.twx2", "c.twx2", "d.twx2"});
        qint64 killed = 0;
        QTimer killer;
        killer.setSingleShot(true);
        QObject::connect(&killer, &QTimer::timeout, [&] {
            killed = made->workerPid();
            ::kill(static_cast<pid_t>(killed), SIGKILL);
        });
        waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(files.files[0].second, "a.twx2")));
        killer.start(300ms);
        try {
            waitForTask(
                made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(files.files[1].second, "b.twx2")));
            ADD_FAILURE() << "b.twx2 was accepted";
        } catch (const Twx2Exception& e) {
            EXPECT_EQ(std::string(e.what()), "b.twx2 left out: the converter's worker was killed");
        }
        ASSERT_NE(killed, 0);
        for (int at : {2, 3})
            waitForTask(made->parseTwx2FileFromBytes(
                PresentationParam::parseFromBytes(files.files[at].second, files.files[at].first)));
        EXPECT_NE(made->workerPid(), killed);
        EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData),
                  files.slidesOf({"a.twx2", "c.twx2", "d.twx2"}));
    }
    if (temporaryFolder.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporaryFolder);
}

// A worker that dies between two files (killed from outside) is replaced: the next file is not
// blamed, and every file is written.
TEST_F(WorkerConverterTest, AWorkerThatDiesIdleIsReplacedWithoutBlamingTheNextFile)
{
    auto made = converter("", roomyWorkerLimits());
    const Files files({"a.twx2", "b.twx2", "c.twx2"});
    waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(files.files[0].second, "a.twx2")));
    const qint64 first = made->workerPid();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    // Its end is heard of on the event loop, as between two files of a receive.
    ASSERT_TRUE(turnUntilGone(first));
    for (int at : {1, 2})
        waitForTask(made->parseTwx2FileFromBytes(
            PresentationParam::parseFromBytes(files.files[at].second, files.files[at].first)));
    EXPECT_NE(made->workerPid(), first);
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData),
              files.slidesOf({"a.twx2", "b.twx2", "c.twx2"}));
}

// A worker that passes a bound while it waits for its next file (the test tells it when) is
// ended at once, with the parent's event loop not turning: past its resident bound, or past
// what is left of the last file's CPU budget (SIGXCPU ignored and blocked). The file it held is
// left out, named in the conversion's result; the next file goes to a fresh worker. Past a
// bound before its first file, no file is named.
TEST_F(WorkerConverterTest, AWorkerPastABoundBetweenFilesIsEndedAndTheFileItHeldIsLeftOut)
{
    const struct {
        const char* action;
        const char* reason;
        bool tightCpu;
    } cases[] = {
        // Its allocations take CPU time too: the budgets stay roomy.
        {"idle-memory",
         underAddressSanitizer() ? "the converter's worker used more than 768 MiB of memory"
                                 : "the converter's worker used more than 256 MiB of memory",
         false},
        {"idle-cpu", "the converter's worker used more than 300 ms of CPU time", true},
    };
    const Files files({"a.twx2", "b.twx2", "c.twx2"});
    const auto add = [&](WorkerPresentationConverter& converter, std::size_t at) {
        waitForTask(converter.parseTwx2FileFromBytes(
            PresentationParam::parseFromBytes(files.files[at].second, files.files[at].first)));
    };
    for (const auto& c : cases) {
        for (const bool holdsAFile : {true, false}) {
            SCOPED_TRACE(std::string(c.action) + (holdsAFile ? " after b.twx2" : " before any file"));
            WorkerLimits limits = roomyWorkerLimits();
            limits.residentBytes = kResidentBound * 1024 * 1024;
            if (c.tightCpu) {
                limits.fileCpu = kCpuBudget;
                // What is left of the start's budget runs on until the first file.
                limits.startCpu = 2 * kCpuBudget * workerSlowdown();
            }
            auto made = converter(c.action, limits);
            if (holdsAFile) {
                add(*made, 0);
                add(*made, 1);
            }
            const qint64 misbehaving = made->workerPid();
            ASSERT_EQ(::kill(static_cast<pid_t>(misbehaving), SIGUSR1), 0);
            // The sanitizer's worker takes seconds to grow past its bound.
            EXPECT_TRUE(waitWithoutTheEventLoopUntilEnded(misbehaving, 60s));
            add(*made, 2);
            EXPECT_NE(made->workerPid(), misbehaving);
            const PresentationResult result = waitForTask(made->convert({}));
            if (holdsAFile) {
                EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"a.twx2", "c.twx2"}));
                ASSERT_EQ(result.leftOut.size(), 1u);
                EXPECT_EQ(result.leftOut[0].name, "b.twx2");
                EXPECT_EQ(result.leftOut[0].reason, c.reason);
            } else {
                EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"c.twx2"}));
                EXPECT_TRUE(result.leftOut.empty());
            }
        }
    }
}

// Kept files given again to a new worker each have their whole budget, and the file asked for
// meanwhile is read within its own: b.twx2 spins most of its budget each time it is read.
TEST_F(WorkerConverterTest, KeptFilesGivenAgainHaveTheirWholeBudget)
{
    WorkerLimits limits = roomyWorkerLimits();
    limits.fileCpu = kSpinBudget;
    auto made = converter("spin:b.twx2,crash:c.twx2", limits);
    const Files files({"a.twx2", "b.twx2", "c.twx2", "d.twx2"});
    const auto refused = addAll(*made, files);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused.at("c.twx2").find("the converter's worker failed"), std::string::npos) << refused.at("c.twx2");
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData),
              files.slidesOf({"a.twx2", "b.twx2", "d.twx2"}));
}

// A conversion that fails, the worker dying or the build failing, is made again without the
// files that fail alone, which its result names, each with its own failure; b.twx2 is not the
// heaviest: dropping c.twx2 does not mend the conversion. A file that fails alone is named also
// when it is the only one, and when every file fails alone: the presentation is then one of
// nothing, as when the only file is refused as it is read.
TEST_F(WorkerConverterTest, AFailingConversionIsWrittenWithoutTheFilesThatFailAlone)
{
    const std::string crashed = "the converter's worker failed (signal 6";
    const std::string failed = "the test worker fails this conversion";
    const std::string wrongAnswer =
        "the converter's worker broke the protocol (an answer of kind full to a conversion)";
    const struct {
        const char* hook;
        std::vector<QString> files;
        std::vector<QString> written;
        std::map<std::string, std::string> leftOut; // name, what its reason says
    } cases[] = {
        {"convert-crash:b.twx2", {"a.twx2", "b.twx2", "c.twx2"}, {"a.twx2", "c.twx2"}, {{"b.twx2", crashed}}},
        {"convert-fail:b.twx2", {"a.twx2", "b.twx2", "c.twx2"}, {"a.twx2", "c.twx2"}, {{"b.twx2", failed}}},
        {"convert-wrong-answer:b.twx2",
         {"a.twx2", "b.twx2", "c.twx2"},
         {"a.twx2", "c.twx2"},
         {{"b.twx2", wrongAnswer}}},
        {"convert-crash:a.twx2", {"a.twx2"}, {}, {{"a.twx2", crashed}}},
        {"convert-fail:a.twx2", {"a.twx2"}, {}, {{"a.twx2", failed}}},
        {"convert-fail:a.twx2,convert-crash:b.twx2,convert-fail:c.twx2",
         {"a.twx2", "b.twx2", "c.twx2"},
         {},
         {{"a.twx2", failed}, {"b.twx2", crashed}, {"c.twx2", failed}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        const Files files(c.files);
        auto made = converter(c.hook, roomyWorkerLimits());
        EXPECT_TRUE(addAll(*made, files).empty());
        const PresentationResult result = waitForTask(made->convert({}));
        ASSERT_FALSE(result.presentationData.isEmpty());
        EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf(c.written));
        std::map<std::string, std::string> leftOut;
        for (const LeftOutFile& file : result.leftOut)
            leftOut[file.name] = file.reason;
        EXPECT_EQ(leftOut.size(), result.leftOut.size()) << "a file named twice";
        ASSERT_EQ(leftOut.size(), c.leftOut.size());
        for (const auto& [name, reason] : c.leftOut)
            EXPECT_NE(leftOut[name].find(reason), std::string::npos) << name << ": " << leftOut[name];
        // The files are gone for good: a later conversion does not try them again, nor names them again.
        const PresentationResult again = waitForTask(made->convert({}));
        EXPECT_EQ(writtenSlides(again.presentationData), files.slidesOf(c.written));
        EXPECT_TRUE(again.leftOut.empty());
    }
}

// The conversion and each of its retries have a budget of their own: the conversion with
// b.twx2 spins most of its budget before it fails, and so does b.twx2 alone (the lighter, tried
// without a.twx2), which then dies of its own, not for a budget the conversion left it.
TEST_F(WorkerConverterTest, AConversionsRetriesEachHaveTheirOwnBudget)
{
    WorkerLimits limits = roomyWorkerLimits();
    limits.conversionCpu = kSpinBudget;
    auto made = converter("convert-spin:b.twx2,convert-crash:b.twx2", limits);
    const Files files({"b.twx2", "a.twx2"});
    EXPECT_TRUE(addAll(*made, files).empty());
    const PresentationResult result = waitForTask(made->convert({}));
    EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"a.twx2"}));
    ASSERT_EQ(result.leftOut.size(), 1u);
    EXPECT_EQ(result.leftOut[0].name, "b.twx2");
    EXPECT_NE(result.leftOut[0].reason.find("the converter's worker failed (signal 6"), std::string::npos)
        << result.leftOut[0].reason;
}

// The worker's converter decides that the presentation is full, by the bounds its files share or
// by the file bound init was told, and the answer crosses the worker's frames as it is; the
// presentation holds the others. The bound reaches each worker, a fresh one too.
TEST_F(WorkerConverterTest, TheWorkersConverterAnswersWhenThePresentationIsFull)
{
    testfiles::Entries entries{{"page_1.svg", testfiles::svgPage(testfiles::rect())}};
    for (int i = 0; i < 1'200; ++i)
        entries.push_back({std::to_string(i) + ".png", testfiles::pngPicture(1, 1)});
    const QByteArray pictures = testfiles::makeZip(entries);
    auto made = converter("", roomyWorkerLimits());
    const auto add = [&](const QByteArray& bytes, const char* name) {
        return waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes, name)));
    };
    add(pictures, "a.twx2");
    const PresentationResult full = add(pictures, "b.twx2");
    EXPECT_EQ(full.answer, FileAnswer::full);
    EXPECT_EQ(full.fullReason, "b.twx2 starts the next presentation: the files of the presentation hold more than "
                               "2000 pictures");
    EXPECT_TRUE(addAll(*made, Files({"c.twx2"})).empty());
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 2);

    const Files files({"a.twx2", "b.twx2", "c.twx2"});
    qputenv("TWX_CONV_TEST_WORKER", "crash:x.twx2");
    auto bounded = std::make_unique<WorkerPresentationConverter>(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR,
                                                                 roomyWorkerLimits());
    waitForTask(bounded->init(PresentationParam::init(2)));
    const auto answer = [&](std::size_t at) {
        return waitForTask(bounded->parseTwx2FileFromBytes(
            PresentationParam::parseFromBytes(files.files[at].second, files.files[at].first)));
    };
    EXPECT_EQ(answer(0).answer, FileAnswer::added);
    // x.twx2 ends the worker: the fresh one holds a.twx2 again, and the bound.
    EXPECT_THROW(waitForTask(bounded->parseTwx2FileFromBytes(PresentationParam::parseFromBytes("PK", "x.twx2"))),
                 Twx2Exception);
    EXPECT_EQ(answer(1).answer, FileAnswer::last);
    const PresentationResult third = answer(2);
    EXPECT_EQ(third.answer, FileAnswer::full);
    EXPECT_EQ(third.fullReason, "c.twx2 starts the next presentation: the presentation holds 2 files");
    EXPECT_EQ(writtenSlides(waitForTask(bounded->convert({})).presentationData), files.slidesOf({"a.twx2", "b.twx2"}));
}

// Files that together pass the worker's memory as it converts them, by its resident bound or the
// kernel's limit, each of them fitting alone: the lightest that fit together are written, the
// others named. The worker holds 192 MiB a file as it converts (320 MiB under the sanitizer):
// two files fit, three do not.
TEST_F(WorkerConverterTest, AConversionPastTheMemoryKeepsTheLightestFilesThatFitAndNamesTheOthers)
{
    struct Case {
        const char* limit;
        std::function<void(WorkerLimits&)> tighten;
        bool underSanitizer = true;
    };
    const Case cases[] = {
        {"resident bound",
         [](WorkerLimits& l) { l.residentBytes = (underAddressSanitizer() ? 1024ULL : 512ULL) * 1024 * 1024; }},
        {"kernel's data limit",
         [](WorkerLimits& l) {
             l.addressSpaceBytes = 0;
             l.dataBytes = 512ULL * 1024 * 1024;
         },
         false},
    };
    const Files files({"a.twx2", "b.twx2", "c.twx2", "d.twx2"});
    for (const Case& c : cases) {
        if (underAddressSanitizer() && !c.underSanitizer)
            continue;
        SCOPED_TRACE(c.limit);
        WorkerLimits limits = roomyWorkerLimits();
        c.tighten(limits);
        auto made = converter("convert-hold", limits);
        EXPECT_TRUE(addAll(*made, files).empty());
        const PresentationResult result = waitForTask(made->convert({}));
        EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"a.twx2", "b.twx2"}));
        std::vector<std::string> leftOut;
        for (const LeftOutFile& file : result.leftOut)
            leftOut.push_back(file.name);
        EXPECT_EQ(leftOut, (std::vector<std::string>{"c.twx2", "d.twx2"}));
        // The files dropped are gone for good.
        EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), files.slidesOf({"a.twx2", "b.twx2"}));
    }
    // The lightest file fails alone besides: it is left out, not a heavier file that converts
    // alone, and the next two lightest are written.
    WorkerLimits limits = roomyWorkerLimits();
    cases[0].tighten(limits);
    auto made = converter("convert-hold,convert-fail:a.twx2", limits);
    EXPECT_TRUE(addAll(*made, files).empty());
    const PresentationResult result = waitForTask(made->convert({}));
    EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"b.twx2", "c.twx2"}));
    ASSERT_EQ(result.leftOut.size(), 2u);
    EXPECT_EQ(result.leftOut[0].name, "a.twx2");
    EXPECT_NE(result.leftOut[0].reason.find("the test worker fails this conversion"), std::string::npos);
    EXPECT_EQ(result.leftOut[1].name, "d.twx2");
    EXPECT_NE(result.leftOut[1].reason.find("memory"), std::string::npos) << result.leftOut[1].reason;
}

// The search for the files that fail a conversion has a budget: four times the conversion's. Here
// every presentation that holds b.twx2 or c.twx2 spins until it is ended, and files that
// would convert are left out once the budget is spent, the heaviest: a.twx2 alone is written.
TEST_F(WorkerConverterTest, OnceTheSearchsBudgetIsSpentTheHeaviestFilesAreLeftOutByName)
{
    WorkerLimits limits = roomyWorkerLimits();
    // Far more than a conversion of these files takes, and what a spinning one is ended at.
    limits.conversionCpu = underAddressSanitizer() ? 4s : 2s;
    auto made = converter("convert-cpu:b.twx2,convert-cpu:c.twx2", limits);
    const Files files({"a.twx2", "b.twx2", "c.twx2", "d.twx2", "e.twx2", "f.twx2"});
    EXPECT_TRUE(addAll(*made, files).empty());
    const PresentationResult result = waitForTask(made->convert({}));
    EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"a.twx2"}));
    std::map<std::string, std::string> leftOut;
    for (const LeftOutFile& file : result.leftOut)
        leftOut[file.name] = file.reason;
    EXPECT_EQ(leftOut.size(), result.leftOut.size()) << "a file named twice";
    ASSERT_EQ(leftOut.size(), 5u);
    for (const char* name : {"d.twx2", "e.twx2", "f.twx2"}) {
        EXPECT_NE(leftOut[name].find("the search for the files that fail it spent its " +
                                     std::to_string(4 * limits.conversionCpu.count()) + " ms of CPU time"),
                  std::string::npos)
            << name << ": " << leftOut[name];
    }
}

// A file that the presentation cannot be written with, first or last among plain files, is left
// out by name, and every plain file is written: the worker runs out of memory, dies, fails the
// build or spins as it converts a presentation that holds it. Its twelve pages make it the
// heaviest to write.
TEST_F(WorkerConverterTest, AFileThatFailsTheWritingIsLeftOutByNameAndEveryPlainFileIsWritten)
{
    const struct {
        const char* action;
        const char* reason;
    } cases[] = {
        {"convert-nomem", "not enough memory"},
        {"convert-crash", "the converter's worker failed (signal 6"},
        {"convert-fail", "the test worker fails this conversion"},
        {"convert-cpu", "ms of CPU time"},
    };
    testfiles::Entries pages;
    for (int page = 1; page <= 12; ++page)
        pages.emplace_back("page_" + std::to_string(page) + ".svg", testfiles::svgPage(testfiles::rect()));
    const QByteArray heavy = testfiles::makeZip(pages);
    const QByteArray plain = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});
    constexpr int kPlainFiles = 9;
    for (const auto& c : cases) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.action) + (first ? ", first" : ", last"));
            WorkerLimits limits = roomyWorkerLimits();
            // Far more than a conversion of these files takes, and what a spinning one is ended at.
            limits.conversionCpu = underAddressSanitizer() ? 4s : 2s;
            auto made = converter(std::string(c.action) + ":heavy.twx2", limits);
            if (first)
                waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(heavy, "heavy.twx2")));
            for (int at = 1; at <= kPlainFiles; ++at)
                waitForTask(made->parseTwx2FileFromBytes(
                    PresentationParam::parseFromBytes(plain, QStringLiteral("plain%1.twx2").arg(at))));
            if (!first)
                waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(heavy, "heavy.twx2")));
            const PresentationResult result = waitForTask(made->convert({}));
            EXPECT_EQ(writtenSlides(result.presentationData), kPlainFiles);
            ASSERT_EQ(result.leftOut.size(), 1u);
            EXPECT_EQ(result.leftOut[0].name, "heavy.twx2");
            EXPECT_NE(result.leftOut[0].reason.find(c.reason), std::string::npos) << result.leftOut[0].reason;
        }
    }
}

// A kept file that a fresh worker does not take again is named in the next conversion's result:
// b.twx2 kills every worker it is given to once the test has marked it read, and c.twx2 kills the
// worker as it is read (refused by name there, not in the result).
TEST_F(WorkerConverterTest, AKeptFileLeftOutWhenGivenAgainIsNamedInTheResult)
{
    // The worker can make no file: the test marks b.twx2 as read.
    const QString mark =
        QDir::temp().filePath(QStringLiteral("twx_conv_test_worker.%1.b.twx2").arg(QCoreApplication::applicationPid()));
    QFile::remove(mark);
    auto made = converter("crash-again:b.twx2,crash:c.twx2", roomyWorkerLimits());
    const Files files({"a.twx2", "b.twx2", "c.twx2", "d.twx2"});
    for (int at : {0, 1})
        waitForTask(made->parseTwx2FileFromBytes(
            PresentationParam::parseFromBytes(files.files[at].second, files.files[at].first)));
    QFile(mark).open(QIODevice::WriteOnly);
    Files later({"c.twx2", "d.twx2"});
    later.files[1].second = files.files[3].second;
    const auto refused = addAll(*made, later);
    QFile::remove(mark);
    EXPECT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused.contains("c.twx2"));
    const PresentationResult result = waitForTask(made->convert({}));
    EXPECT_EQ(writtenSlides(result.presentationData), files.slidesOf({"a.twx2", "d.twx2"}));
    ASSERT_EQ(result.leftOut.size(), 1u);
    EXPECT_EQ(result.leftOut[0].name, "b.twx2");
    EXPECT_NE(result.leftOut[0].reason.find("the converter's worker failed"), std::string::npos)
        << result.leftOut[0].reason;
}

// The worker starts and loads its library at init, long before the files arrive in a receive:
// init returns once it is up (the test worker sleeps 3 s first), and the files go to it.
TEST_F(WorkerConverterTest, TheWorkerIsUpOnceInitReturns)
{
    QElapsedTimer starting;
    starting.start();
    auto made = converter("slow-start", roomyWorkerLimits());
    EXPECT_GE(starting.elapsed(), 3000);
    const qint64 pid = made->workerPid();
    EXPECT_GT(pid, 0);
    // The event loop turns before the files come, as in a receive.
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    const Files files({"a.twx2", "b.twx2"});
    EXPECT_EQ(addAll(*made, files), (std::map<QString, std::string>{}));
    EXPECT_EQ(made->workerPid(), pid);
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), files.slidesOf({"a.twx2", "b.twx2"}));
}

// A worker that cannot start, or whose first answer is not its start's, refuses the file it was
// to read, by name; a later file starts another.
TEST_F(WorkerConverterTest, AWorkerThatCannotStartRefusesTheFileByName)
{
    const struct {
        const char* program;
        const char* hook;
        const char* reason;
    } cases[] = {
        {"/nonexistent/twx_conv_worker", "", "the converter's worker could not be started"},
        {TWX_CONV_TEST_WORKER, "start-wrong-answer",
         "the converter's worker broke the protocol (an answer of kind accepted to its start)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        qputenv("TWX_CONV_TEST_WORKER", c.hook);
        WorkerPresentationConverter made(c.program, TWX_CONV_TEST_ASSET_DIR, roomyWorkerLimits());
        waitForTask(made.init({}));
        for (const char* name : {"a.twx2", "b.twx2"}) {
            try {
                waitForTask(made.parseTwx2FileFromBytes(PresentationParam::parseFromBytes("PK", QString(name))));
                ADD_FAILURE() << name << " was accepted";
            } catch (const Twx2Exception& e) {
                EXPECT_EQ(std::string(e.what()).rfind(
                              std::string(name) + " left out: Failed to open library: " + c.reason, 0),
                          0u)
                    << e.what();
            }
        }
    }
}

QCoro::Task<> addAndConvert(WorkerPresentationConverter& converter, const Files& files, ClosingWatch& chain)
{
    try {
        for (const auto& [name, bytes] : files.files) {
            try {
                co_await converter.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes, name));
            } catch (const Twx2Exception&) {
            }
        }
        co_await converter.convert({});
    } catch (const ConverterClosedError&) {
        chain.closed = true;
    }
    chain.ended = true;
}

// Closed at any moment (the worker starting, a file read, a conversion, a file that ended its
// worker, a worker that does not answer), the converter ends its worker and the work in flight at once: the work ends
// with ConverterClosedError, the worker is reaped, and the caller waited less than 500 ms (a kill
// and its reap on a loaded machine take a few tens; waiting for the work would be for ever).
TEST_F(WorkerConverterTest, ClosingAtAnyMomentEndsTheWorkerAndTheWorkInFlightAtOnce)
{
    const Files files({"a.twx2", "b.twx2", "c.twx2", "d.twx2"});
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delay(0, 400);
    qint64 longestMs = 0;
    int closedInFlight = 0;
    for (int round = 0; round < 40; ++round) {
        const char* hooks[] = {"crash:c.twx2", "convert-crash:d.twx2", "sleep:b.twx2"};
        qputenv("TWX_CONV_TEST_WORKER", hooks[round % 3]);
        // Every other round leaves the reap of the killed worker to the event loop, as for a
        // worker the kernel holds after the kill.
        WorkerLimits limits = roomyWorkerLimits();
        if (round % 2 == 1)
            limits.reap = 0ms;
        auto made =
            std::make_unique<WorkerPresentationConverter>(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, limits);
        // The files are asked for while the worker starts, and wait for it.
        ClosingWatch starting;
        QCoro::Task<> start = watchedStart(*made, starting);
        ClosingWatch chain;
        QCoro::Task<> task = addAndConvert(*made, files, chain);
        QEventLoop loop;
        QTimer::singleShot(delay(random), &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 pid = made->workerPid();
        QElapsedTimer closing;
        closing.start();
        made.reset();
        longestMs = std::max(longestMs, closing.elapsed());
        EXPECT_TRUE(chain.ended);
        closedInFlight += chain.closed ? 1 : 0;
        // Reaped, at once or once the event loop hears of its end: no zombie is left.
        if (pid > 0) {
            EXPECT_TRUE(turnUntilGone(pid)) << pid;
        }
    }
    EXPECT_LT(longestMs, 500);
    EXPECT_GT(closedInFlight, 20);
    std::printf("closing waited at most %lld ms; %d of 40 closed with work in flight\n",
                static_cast<long long>(longestMs), closedInFlight);
}

} // namespace

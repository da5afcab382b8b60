// Converters with their real engines destroyed at random moments: while the library loads, while
// files are staged, while the presentation is written. The caller never waits for an engine.
#include "common/tests/log_capture.h"
#include "presentation/tests/task_ending.h"
#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "presentation/pptxgenjs_script_host_factory.h"
#include "presentation/retirement.h"
#include "twx_conv/presentation_converter.h"
#include "wait_for_task.h"
#include "worker/parent/worker_limits.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

using namespace std::chrono_literals;

namespace {

void turnFor(std::chrono::milliseconds span)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A file heavy enough for the slide writers: two pages of 1,000 shapes.
QByteArray heavyFile()
{
    std::string shapes;
    for (int i = 0; i < 1000; ++i)
        shapes += testfiles::rect();
    return testfiles::makeZip({{"page_1.svg", testfiles::svgPage(shapes)}, {"page_2.svg", testfiles::svgPage(shapes)}});
}

} // namespace

TEST(ConverterEnding, DestroyingAConverterAtAnyMomentNeitherCrashesNorBlocksTheCaller)
{
    LogCapture quiet;
    qputenv("ZT_ASSET_DIR", TWX_CONV_TEST_ASSET_DIR);
    const QByteArray file = heavyFile();
    enum class Moment { loading, staging, writing };
    std::mt19937 random(20261215);
    qint64 longestWait = 0;
    qint64 waited = 0;
    // How long the engines ran on after each destruction: what a caller that waited for them
    // would have waited besides, under the same load as the caller's own waits.
    qint64 enginesRanOn = 0;
    int writesEnded = 0;
    for (int round = 0; round < 24; ++round) {
        const auto moment = static_cast<Moment>(round % 3);
        // In this process, so that its own engines and retirement are what goes.
        auto converter = PresentationConverter::create(createPptxgenjsScriptHost());
        std::vector<std::unique_ptr<TaskEnding>> watched;
        std::vector<QCoro::Task<>> tasks;
        const auto start = [&](auto task) {
            watched.push_back(std::make_unique<TaskEnding>());
            tasks.push_back(recordEnding(std::move(task), *watched.back()));
        };
        start(converter->init(PresentationParam::convert()));
        switch (moment) {
        case Moment::loading: turnFor(std::chrono::milliseconds(random() % 80)); break;
        case Moment::staging:
            waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
            start(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
            turnFor(std::chrono::milliseconds(random() % 120));
            break;
        case Moment::writing:
            for (int i = 0; i < 2; ++i)
                waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
            start(converter->convert(PresentationParam::convert()));
            turnFor(std::chrono::milliseconds(random() % 200));
            writesEnded += watched.back()->ended;
            break;
        }
        QElapsedTimer waiting;
        waiting.start();
        converter.reset();
        const qint64 wait = waiting.elapsed();
        waited += wait;
        longestWait = std::max(longestWait, wait);
        // Whatever was in flight ended on the destruction itself.
        for (const auto& task : watched)
            EXPECT_TRUE(task->ended) << "round " << round;
        QElapsedTimer ending;
        ending.start();
        // They end, however long a loaded machine takes: one that never did would wait it all.
        EXPECT_TRUE(Retirement::waitForAll(10s * workerSlowdown())) << "round " << round;
        enginesRanOn += ending.elapsed();
    }
    // Against the engines' own time under the same load, not a fixed bound that a loaded machine
    // overruns: a caller that waited for them would have waited all of it.
    EXPECT_LT(5 * waited, enginesRanOn) << "the caller waited for the engines";
    RecordProperty("waited_ms", static_cast<int>(waited));
    RecordProperty("longest_wait_ms", static_cast<int>(longestWait));
    RecordProperty("engines_ran_on_ms", static_cast<int>(enginesRanOn));
    RecordProperty("writes_ended_before_destruction", writesEnded);
}

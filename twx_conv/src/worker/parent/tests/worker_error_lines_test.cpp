// The worker's error output as the converter's log shows it: whole lines however the pipe cuts
// the bytes, long lines cut and marked, and the bounds of each second, on a clock of the test's.
#include "worker/parent/worker_error_lines.h"

#include "common/tests/log_capture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worker_error_lines_test {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kPid = 4242;
const WorkerErrorLines::Clock::time_point kStart{1000s};

struct Logged {
    std::vector<std::string> lines;
    std::vector<bool> cut;
    std::vector<std::int64_t> leftOut; // each notice of what was left out
};

// The records of the worker's error output, each of which names the worker.
Logged logged(const LogCapture& capture)
{
    Logged out;
    for (const LogCapture::Record& record : capture.records) {
        const nlohmann::json json = nlohmann::json::parse(record.json);
        EXPECT_EQ(record.logger, "Twx2Convert.Warn");
        EXPECT_EQ(json["data"]["worker"], kPid) << record.json;
        if (json["data"].contains("line")) {
            out.lines.push_back(json["data"]["line"]);
            out.cut.push_back(json["data"].value("cut", false));
        } else {
            out.leftOut.push_back(json["data"]["leftOutBytes"]);
        }
    }
    return out;
}

// Gives `text` in pieces that end at `cuts`, within one second.
void give(WorkerErrorLines& lines, const std::string& text, const std::vector<std::size_t>& cuts)
{
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        ASSERT_GE(lines.room(kStart), static_cast<std::int64_t>(cut - at));
        lines.take(std::string_view(text).substr(at, cut - at));
        at = cut;
    }
    lines.room(kStart);
    lines.take(std::string_view(text).substr(at));
}

TEST(WorkerErrorLines, LinesComeOutWholeWhereverThePipeCutsThem)
{
    const std::string text = "first\nsecond line\n\nthird, unended";
    std::vector<std::vector<std::size_t>> cuttings{{}};
    for (std::size_t cut = 1; cut < text.size(); ++cut)
        cuttings.push_back({cut});
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < text.size(); ++cut)
        everyByte.push_back(cut);
    cuttings.push_back(everyByte);
    for (const auto& cuts : cuttings) {
        SCOPED_TRACE(cuts.size() == 1 ? std::to_string(cuts.front()) : std::to_string(cuts.size()) + " cuts");
        LogCapture capture;
        WorkerErrorLines lines(kPid);
        give(lines, text, cuts);
        // The last line, unended, is logged as the output ends; the empty one not at all.
        EXPECT_EQ(logged(capture).lines, (std::vector<std::string>{"first", "second line"}));
        lines.end();
        const Logged all = logged(capture);
        EXPECT_EQ(all.lines, (std::vector<std::string>{"first", "second line", "third, unended"}));
        EXPECT_TRUE(all.leftOut.empty());
    }
}

TEST(WorkerErrorLines, ALongLineIsCutAndMarkedAndItsRestLeftOut)
{
    constexpr std::size_t kLongest = WorkerErrorLines::kLongestLine;
    const struct {
        std::size_t length;
        std::vector<std::size_t> cuts; // within the long line
    } cases[] = {
        {kLongest, {}},                            // whole
        {kLongest, {kLongest}},                    // whole, its end in the next piece
        {kLongest + 1, {}},                        // one byte past
        {kLongest + 1, {kLongest}},                // the byte past in the next piece
        {3 * kLongest, {100, kLongest + 7, 9000}}, // the rest over several pieces
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.length);
        LogCapture capture;
        WorkerErrorLines lines(kPid);
        const std::string text = std::string(each.length, 'x') + "\nnext\n";
        give(lines, text, each.cuts);
        lines.end();
        const Logged all = logged(capture);
        const bool cut = each.length > kLongest;
        EXPECT_EQ(all.lines, (std::vector<std::string>{std::string(kLongest, 'x'), "next"}));
        EXPECT_EQ(all.cut, (std::vector<bool>{cut, false}));
        EXPECT_EQ(all.leftOut, cut ? std::vector<std::int64_t>{static_cast<std::int64_t>(each.length - kLongest)}
                                   : std::vector<std::int64_t>{});
    }
}

// A worker that writes without pause has this second's lines logged and bytes read; the rest of
// its lines are counted and said once as the next second begins, and its bytes wait in its pipe.
TEST(WorkerErrorLines, EachSecondLogsItsLinesAndReadsItsBytesAndSaysOnceWhatWasLeftOut)
{
    constexpr int kMost = WorkerErrorLines::kMostLinesPerSecond;
    LogCapture capture;
    WorkerErrorLines lines(kPid);
    std::string second;
    for (int line = 0; line < kMost + 100; ++line)
        second += "line " + std::to_string(line) + "\n";
    ASSERT_GE(lines.room(kStart), static_cast<std::int64_t>(second.size()));
    lines.take(second);
    ASSERT_GE(lines.room(kStart + 900ms), 2);
    lines.take("a\n");
    Logged all = logged(capture);
    EXPECT_EQ(all.lines.size(), static_cast<std::size_t>(kMost));
    EXPECT_EQ(all.lines.back(), "line " + std::to_string(kMost - 1));
    EXPECT_TRUE(all.leftOut.empty()) << "said before the second is over";

    // Its bytes read, the second gives no more room until it is over.
    EXPECT_EQ(lines.room(kStart + 950ms),
              WorkerErrorLines::kMostBytesPerSecond - static_cast<std::int64_t>(second.size()) - 2);
    lines.take(std::string(static_cast<std::size_t>(lines.room(kStart + 950ms)), '\n'));
    EXPECT_EQ(lines.room(kStart + 999ms), 0);
    EXPECT_EQ(lines.resumeAt(), kStart + 1s);

    EXPECT_EQ(lines.room(kStart + 1s), WorkerErrorLines::kMostBytesPerSecond);
    lines.take("later\n");
    all = logged(capture);
    std::int64_t leftOut = 1; // "a"
    for (int line = kMost; line < kMost + 100; ++line)
        leftOut += static_cast<std::int64_t>(("line " + std::to_string(line)).size());
    EXPECT_EQ(all.leftOut, std::vector<std::int64_t>{leftOut});
    EXPECT_EQ(all.lines.back(), "later");

    // Bytes given up unread are said as the output ends, once.
    lines.leaveOut(1234);
    lines.end();
    EXPECT_EQ(logged(capture).leftOut, (std::vector<std::int64_t>{leftOut, 1234}));
}

} // namespace
} // namespace worker_error_lines_test

/*
 * Tests the converter's log through LogCapture, which turns every level on and splits each message
 * into logger, JSON and error. It covers the label each level writes under, when data and a call
 * stack appear, that a level turned off by LogRules never builds its data, that an inner capture
 * can end while another thread logs, and the LogLevel names and values.
 */
#include "common/log.h"
#include "common/tests/log_capture.h"
#include "common/tests/log_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh capture, so records holds only what that test logged.
class LogTest : public ::testing::Test {
protected:
    LogCapture capture;
    std::vector<LogCapture::Record>& records = capture.records;
};

TEST_F(LogTest, EveryLevelWritesUnderItsLabel)
{
    Log::verbose("v");
    Log::debug("d");
    Log::info("i");
    Log::warn("w");
    Log::error("e");
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].logger, "Twx2Convert.Verbose");
    EXPECT_EQ(records[3].logger, "Twx2Convert.Warn");
    EXPECT_EQ(records[4].logger, "Twx2Convert.Error");
}

TEST_F(LogTest, DataIsWrittenOnlyWhenGivenAndAnErrorCarriesTheCallStack)
{
    Log::debug("plain");
    Log::warn("with", [] { return Log::Data{{"filename", "page_1.svg"}, {"size", 3}}; });
    const std::runtime_error failure("boom");
    Log::error("failed", &failure);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].json, R"({"message":"plain"})");
    EXPECT_EQ(records[1].json, R"({"message":"with","data":{"filename":"page_1.svg","size":3}})");
    EXPECT_TRUE(records[2].hasError);
    EXPECT_TRUE(records[2].error.starts_with("boom\n")) << records[2].error;
    // One frame per line below the error text.
    EXPECT_GT(std::count(records[2].error.begin(), records[2].error.end(), '\n'), 2);
}

TEST_F(LogTest, DataOfALevelThatIsOffIsNotBuilt)
{
    int built = 0;
    {
        const LogRules verboseOff(QStringLiteral("Twx2Convert.Verbose=false"));
        // This lambda must not run: the rule turns verbose off and the log skips building data for
        // a level that is off, so built counts only the debug call.
        Log::verbose("points", [&] {
            ++built;
            return Log::Data{{"n", 1}};
        });
        Log::debug("kept", [&] {
            ++built;
            return Log::Data{{"n", 2}};
        });
    }
    EXPECT_EQ(built, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].logger, "Twx2Convert.Debug");
}

// Work that outlives a converter logs on after a test's capture has gone: each capture here goes
// while another thread is writing to it.
TEST(LogCaptureTest, ACaptureMayEndWhileAnotherThreadLogs)
{
    LogCapture outer;
    std::atomic_bool done = false;
    std::thread logging([&] {
        while (!done)
            Log::warn("Still running.");
    });
    // Each inner capture waits until the logging thread's record reaches it, so every one ends
    // while the thread is still writing; the outer capture must then take records again once all
    // inner ones are gone.
    for (int i = 0; i < 1000; ++i) {
        LogCapture inner;
        while (!inner.contains("Twx2Convert.Warn", "Still running."))
            std::this_thread::yield();
    }
    done = true;
    logging.join();
    Log::warn("After the inner captures.");
    EXPECT_TRUE(outer.contains("Twx2Convert.Warn", "After the inner captures."));
}

TEST(LogLevelTest, NamesValuesAndLookup)
{
    EXPECT_EQ(logLevelValue(LogLevel::verbose), 1000);
    EXPECT_EQ(logLevelValue(LogLevel::error), 5000);
    EXPECT_EQ(toString(LogLevel::warn), "LogLevel.warn");
    EXPECT_EQ(logLevelByName("info"), LogLevel::info);
    // Lookup matches names exactly, case included.
    EXPECT_EQ(logLevelByName("Info"), std::nullopt);
}

} // namespace

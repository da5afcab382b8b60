#include "common/log.h"
#include "common/tests/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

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

TEST_F(LogTest, DataIsWrittenOnlyWhenGiven)
{
    Log::debug("plain");
    Log::warn("with", Log::Data{{"filename", "page_1.svg"}, {"size", 3}});
    const std::runtime_error failure("boom");
    Log::error("failed", std::nullopt, &failure);
    EXPECT_EQ(records[0].json, R"({"message":"plain"})");
    EXPECT_EQ(records[1].json, R"({"message":"with","data":{"filename":"page_1.svg","size":3}})");
    EXPECT_TRUE(records[2].hasError);
}

TEST(LogLevelTest, NamesValuesAndLookup)
{
    EXPECT_EQ(logLevelValue(LogLevel::verbose), 1000);
    EXPECT_EQ(logLevelValue(LogLevel::error), 5000);
    EXPECT_EQ(toString(LogLevel::warn), "LogLevel.warn");
    EXPECT_EQ(logLevelByName("info"), LogLevel::info);
    EXPECT_EQ(logLevelByName("Info"), std::nullopt);
}

} // namespace

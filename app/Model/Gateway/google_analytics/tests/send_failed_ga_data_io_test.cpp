/*
 * Tests the unsent-body store against a fake file whose content and failure flags the test
 * controls. The tests cover an exact round trip, trimming to the newest 1000, content that cannot
 * be used, and read and write failures that must not escape.
 */
#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"
#include "testing/fake_support_directory_io.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace send_failed_ga_data_io_test {

struct Fixture {
    // The state is shared, so the test can set content and flags that the fake driver sees.
    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    SendFailedGADataIO io{std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")};
};

TEST(SendFailedGADataIOTest, RoundTripKeepsBodiesVerbatim)
{
    Fixture f;
    waitForTask(f.io.init());
    // Quotes, backslashes, non-ASCII text and a newline check that JSON escaping returns each body
    // exactly.
    const QStringList bodies = {R"({"client_id":"c","events":[{"name":"n","params":{"a":"\"q\\"}}]})",
                                QString::fromUtf8("ünïcödé \xe2\x82\xac"), "line\nbreak"};
    waitForTask(f.io.setFailedGAData(bodies));
    EXPECT_EQ(waitForTask(f.io.getFailedGAData()), bodies);
}

TEST(SendFailedGADataIOTest, WritesOnlyTheNewestThousand)
{
    Fixture f;
    waitForTask(f.io.init());
    QStringList bodies;
    for (int i = 0; i < 1200; ++i)
        bodies.append(QString::number(i));
    waitForTask(f.io.setFailedGAData(bodies));
    const QStringList stored = waitForTask(f.io.getFailedGAData());
    ASSERT_EQ(stored.size(), 1000);
    // 1200 bodies with a limit of 1000 drop the first 200, so the oldest one kept is "200".
    EXPECT_EQ(stored.front(), "200");
    EXPECT_EQ(stored.back(), "1199");
}

TEST(SendFailedGADataIOTest, UnusableContentGivesNoBodies)
{
    // Nested far deeper than any body: read as damaged, not followed down until the stack ends.
    const QString deep = "[" + QString(100000, '[') + QString(100000, ']') + "]";
    const std::vector<std::pair<const char*, QString>> cases = {
        {"empty", ""}, {"object", R"({"a":"b"})"}, {"damaged", R"(["a", )"}, {"number", "42"}, {"deep", deep}};
    for (const auto& [name, content] : cases) {
        // A fresh fixture for each case, without init, reads only the content that was set.
        Fixture f;
        f.file->content = content;
        EXPECT_TRUE(waitForTask(f.io.getFailedGAData()).isEmpty()) << name;
    }
}

TEST(SendFailedGADataIOTest, FileFailuresAreSwallowed)
{
    Fixture f;
    // Both fake operations fail; the store must log the failure, return no bodies and not throw.
    f.file->failRead = true;
    f.file->failWrite = true;
    EXPECT_TRUE(waitForTask(f.io.getFailedGAData()).isEmpty());
    EXPECT_NO_THROW(waitForTask(f.io.setFailedGAData({"a"})));
}

} // namespace send_failed_ga_data_io_test

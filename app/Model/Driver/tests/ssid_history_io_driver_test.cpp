/*
 * Tests SSIDHistoryIODriver against an in-memory FakeSupportDirectoryIO. The fake's FakeFileState,
 * shared with the test, holds the file name, the content and failure switches, and the test
 * changes that state between calls to stand for an existing, unreadable or unwritable file. Every
 * driver call returns a task that waitForTask awaits, and ErrorLogCapture collects the logged
 * errors so tests can count and compare them.
 */
#include "Model/Driver/ssid_history_io_driver.h"
#include "testing/fake_support_directory_io.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

class SSIDHistoryIODriverTest : public ::testing::Test {
protected:
    std::unique_ptr<SSIDHistoryIODriver> create()
    {
        // The fake gets the shared state, so the test keeps seeing and changing the file after the
        // driver is created.
        return waitForTask(SSIDHistoryIODriver::create(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")));
    }

    bool contains(SSIDHistoryIODriver& driver, const QString& ssid)
    {
        return waitForTask(driver.checkContainsSSID(ssid));
    }

    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    ErrorLogCapture errors;
};

TEST_F(SSIDHistoryIODriverTest, CreatesTheFileAndRemembersEachSSIDOnceWithExactCase)
{
    auto driver = create();
    // A missing history file is created under this name with empty content.
    EXPECT_EQ(file->fileName, QStringLiteral("ssid_history.dat"));
    EXPECT_EQ(file->content, QString());
    EXPECT_FALSE(contains(*driver, QStringLiteral("AP-1")));

    waitForTask(driver->addSSID(QStringLiteral("AP-1")));
    waitForTask(driver->addSSID(QStringLiteral("AP-2")));
    // Adding an SSID that is already present appends nothing.
    waitForTask(driver->addSSID(QStringLiteral("AP-1")));

    EXPECT_EQ(file->content, QStringLiteral("AP-1\nAP-2\n"));
    EXPECT_TRUE(contains(*driver, QStringLiteral("AP-2")));
    // Matching is case-sensitive and needs the whole line, so neither "ap-1" nor the prefix "AP"
    // counts.
    EXPECT_FALSE(contains(*driver, QStringLiteral("ap-1")));
    EXPECT_FALSE(contains(*driver, QStringLiteral("AP")));
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(SSIDHistoryIODriverTest, KeepsAnExistingFileAndAppendsOnANewLine)
{
    // The last line has no trailing newline.
    file->content = QStringLiteral("Old\nLast");
    auto driver = create();
    EXPECT_TRUE(contains(*driver, QStringLiteral("Last")));
    waitForTask(driver->addSSID(QStringLiteral("New")));
    // The driver adds the missing newline before appending, so "Last" and "New" stay separate
    // lines.
    EXPECT_EQ(file->content, QStringLiteral("Old\nLast\nNew\n"));
}

TEST_F(SSIDHistoryIODriverTest, OnlyARealLineEqualToTheSSIDCounts)
{
    struct Case {
        QString content;
        QString ssid;
        bool remembered;
    };
    // An empty SSID matches only a real empty line: one between two newlines, or a file that is
    // just "\n". A last line without a newline still counts.
    const std::vector<Case> cases = {
        {"", "", false},
        {"AP-1\n", "", false},
        {"AP-1\nAP-2\n", "", false},
        {"AP-1\n\nAP-2\n", "", true},
        {"AP-1", "AP-1", true},
        {"AP-1\n", "AP-1", true},
        {"\n", "", true},
    };
    for (const auto& c : cases) {
        file->content = c.content;
        auto driver = create();
        EXPECT_EQ(contains(*driver, c.ssid), c.remembered) << c.content.toStdString() << " / " << c.ssid.toStdString();
    }
}

TEST_F(SSIDHistoryIODriverTest, AFileThatCannotBeCreatedIsNeverUsed)
{
    file->failInit = true;
    auto driver = create();
    // Creation failure is logged once, with the logger name "test".
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "Failed to create file: test");

    file->failInit = false;
    file->content = QStringLiteral("AP-1\n");
    // Once creation has failed, the driver neither reads nor writes, even after the file becomes
    // usable.
    EXPECT_FALSE(contains(*driver, QStringLiteral("AP-1")));
    waitForTask(driver->addSSID(QStringLiteral("AP-2")));
    EXPECT_EQ(file->content, QStringLiteral("AP-1\n"));
}

TEST_F(SSIDHistoryIODriverTest, ReadAndWriteFailuresAreLoggedAndLoseNothingElse)
{
    file->content = QStringLiteral("AP-1\n");
    auto driver = create();

    file->failRead = true;
    EXPECT_FALSE(contains(*driver, QStringLiteral("AP-1")));
    waitForTask(driver->addSSID(QStringLiteral("AP-2")));
    // While reading fails, an add must not overwrite content it could not see.
    EXPECT_EQ(file->content, QStringLiteral("AP-1\n")) << "an unreadable file is not overwritten";

    file->failRead = false;
    file->failWrite = true;
    waitForTask(driver->addSSID(QStringLiteral("AP-2")));
    EXPECT_EQ(file->content, QStringLiteral("AP-1\n"));

    // The failed read logs a read error, and both failed adds log write errors, the one made while
    // reading failed included.
    ASSERT_EQ(errors.lines.size(), 3u);
    EXPECT_EQ(errors.lines[0], "Failed to read file: test");
    // Only the prefix is compared, with rfind at position 0, because the rest of the message is
    // not fixed here.
    EXPECT_EQ(errors.lines[1].rfind("Failed to write to file: ", 0), 0u) << errors.lines[1];
    EXPECT_EQ(errors.lines[2].rfind("Failed to write to file: ", 0), 0u) << errors.lines[2];
}

} // namespace

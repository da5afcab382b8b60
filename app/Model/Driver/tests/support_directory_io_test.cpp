/*
 * Checks the support-directory store against a real temporary folder. Init creates the application
 * folder and an empty file once. Writes replace the whole file as UTF-8 through a new file, and
 * reads reject bytes that are not valid UTF-8. Delete, read and write failures surface as thrown
 * messages or logged errors. The fixture points XDG_DATA_HOME and the application's organization
 * and application names at a temporary directory, so the folder resolves to
 * dataHome/<organization>/<application>; it restores all three afterwards and collects error-level
 * log lines into errors.
 */
#include "Model/Driver/support_directory_io.h"
#include "wait_for_task.h"
#include "Model/DriverInterface/persistence_exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The application folder lands in a temporary data home; log lines are captured.
class SupportDirectoryIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A temporary directory that could not be made would send every file operation elsewhere,
        // so the test stops here.
        ASSERT_TRUE(dataHome.isValid());
        // The previous values are kept so TearDown can put the process back the way other tests
        // expect it.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        previousOrganization = QCoreApplication::organizationName();
        previousApplication = QCoreApplication::applicationName();
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("Marun Zelvo Corporation"));
        QCoreApplication::setApplicationName(QStringLiteral("Zelvo Tavlo"));
        // Only error-level lines are recorded and every other level is ignored, so errors.size()
        // counts failures alone.
        Logger::setSink([this](Logger::Level level, std::string_view, std::string_view message) {
            if (level == Logger::Level::error)
                errors.emplace_back(message);
        });
    }
    void TearDown() override
    {
        // The sink captures this, so it is removed first, before the fixture and its io member are
        // destroyed and might still log.
        Logger::setSink({});
        QCoreApplication::setOrganizationName(previousOrganization);
        QCoreApplication::setApplicationName(previousApplication);
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    // Built from the same organization and application names set in SetUp; changing one means
    // changing the other.
    QString folder() const { return dataHome.path() + QStringLiteral("/Marun Zelvo Corporation/Zelvo Tavlo"); }
    QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        // A missing file yields a marker rather than empty bytes, so it never compares equal to an
        // existing empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Returns the what() text of a GeneralException, or "no failure" so that a missing throw shows
    // up in the expectation; exceptions of other types propagate and fail the test.
    static std::string failureOf(const std::function<void()>& operation)
    {
        try {
            operation();
            return "no failure";
        } catch (const GeneralException& e) {
            return e.what();
        }
    }

    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    QString previousOrganization;
    QString previousApplication;
    std::vector<std::string> errors;
    // io is constructed before SetUp changes the environment, so these tests rely on the folder
    // being located when init runs, not at construction.
    SupportDirectoryIO io{Logger("SupportDirectoryIOTest")};
};

TEST_F(SupportDirectoryIOTest, InitCreatesTheFoldersAndAnEmptyFileOnce)
{
    // The folder must not exist yet, so the later checks prove that init itself created it.
    ASSERT_FALSE(QDir(folder()).exists());
    waitForTask(io.init(QStringLiteral("connection_history.json")));
    const QString path = folder() + QStringLiteral("/connection_history.json");
    EXPECT_EQ(bytesOf(path), QByteArray());
    EXPECT_EQ(waitForTask(io.readFile()), QString());

    // A second instance finds the file and keeps its content.
    waitForTask(io.writeFile(QStringLiteral("[1]")));
    SupportDirectoryIO again(Logger("again"));
    waitForTask(again.init(QStringLiteral("connection_history.json")));
    EXPECT_EQ(waitForTask(again.readFile()), QStringLiteral("[1]"));

    // A second init on the same instance is raised as std::logic_error, not as a GeneralException.
    EXPECT_THROW(waitForTask(io.init(QStringLiteral("other.json"))), std::logic_error);
}

TEST_F(SupportDirectoryIOTest, InitFailsWhenTheFolderCannotBeMade)
{
    // Only the parent is created; a plain file then takes the folder's own path, so making the
    // folder fails.
    QDir().mkpath(dataHome.path() + QStringLiteral("/Marun Zelvo Corporation"));
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const std::string message = failureOf([&] { waitForTask(io.init(QStringLiteral("tag_history.json"))); });
    // rfind at position 0 is a prefix check: it returns 0 only when the message starts with the
    // given text.
    EXPECT_EQ(message.rfind("Failed to create file: ", 0), 0u) << message;
}

TEST_F(SupportDirectoryIOTest, WriteReplacesTheWholeFileAsUtf8)
{
    waitForTask(io.init(QStringLiteral("tag_history.json")));
    // The longer first content would leave a visible tail if the second write did not replace the
    // whole file.
    waitForTask(io.writeFile(QStringLiteral("a much longer first content")));
    const QString text = QStringLiteral("[\"B\u00FCro\", \"\u4F1A\u8B70\u5BA4\"]");
    waitForTask(io.writeFile(text));
    EXPECT_EQ(bytesOf(folder() + QStringLiteral("/tag_history.json")), text.toUtf8());
    EXPECT_EQ(waitForTask(io.readFile()), text);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("tag_history.json")})
        << "no temporary file is left behind";
}

// The new content goes to a new file that replaces the old one; the old file is never
// truncated in place, so a reader holding it still sees it whole.
TEST_F(SupportDirectoryIOTest, WriteNeverTruncatesTheOldFile)
{
    waitForTask(io.init(QStringLiteral("send_failed_ga_data.json")));
    waitForTask(io.writeFile(QStringLiteral("old content")));
    // Opened before the second write, so the handle holds the file as it was then.
    QFile oldReader(folder() + QStringLiteral("/send_failed_ga_data.json"));
    ASSERT_TRUE(oldReader.open(QIODevice::ReadOnly));

    waitForTask(io.writeFile(QStringLiteral("new")));
    EXPECT_EQ(oldReader.readAll(), QByteArray("old content"));
    EXPECT_EQ(waitForTask(io.readFile()), QStringLiteral("new"));
}

TEST_F(SupportDirectoryIOTest, InvalidUtf8FailsTheRead)
{
    waitForTask(io.init(QStringLiteral("connection_history.json")));
    // Each case is a byte sequence that is not valid UTF-8; the loop writes them straight into the
    // file without going through io.
    const QByteArray cases[] = {"\xFF", "ok \xC3", "\xC0\xAF", "\xED\xA0\x80"};
    for (const QByteArray& bytes : cases) {
        QFile file(folder() + QStringLiteral("/connection_history.json"));
        // Truncate drops the previous case's bytes, so each read sees only the current case.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(failureOf([&] { waitForTask(io.readFile()); }), "Failed to read file: Invalid UTF-8 data")
            << bytes.toHex().toStdString();
    }
}

TEST_F(SupportDirectoryIOTest, DeleteThenReadFailsAndWriteRecreates)
{
    waitForTask(io.init(QStringLiteral("tag_history.json")));
    waitForTask(io.deleteFile());
    // Deleting a file that exists logs nothing.
    EXPECT_TRUE(errors.empty());
    const std::string readFailure = failureOf([&] { waitForTask(io.readFile()); });
    EXPECT_EQ(readFailure.rfind("Failed to read file: ", 0), 0u) << readFailure;

    waitForTask(io.deleteFile()); // already gone: logged, not raised
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Failed to delete file: ", 0), 0u) << errors[0];

    waitForTask(io.writeFile(QStringLiteral("back")));
    EXPECT_EQ(waitForTask(io.readFile()), QStringLiteral("back"));
}

TEST_F(SupportDirectoryIOTest, WriteFailsWhenTheFolderIsGone)
{
    waitForTask(io.init(QStringLiteral("tag_history.json")));
    // Removing the folder after init shows that writeFile does not make it again and reports the
    // failure instead.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    const std::string message = failureOf([&] { waitForTask(io.writeFile(QStringLiteral("x"))); });
    EXPECT_EQ(message.rfind("Failed to write file: ", 0), 0u) << message;
}

} // namespace

// The save-folder rule over real folders: exists, listable, writable, at most 215 UTF-16
// code units; and the default folder with its fallbacks.
#include "Model/Driver/file_service.h"
#include "Model/Gateway/check_file_path/check_file_path_factory.h"
#include "Model/Gateway/folder_permission.h"
#include "Model/UseCase/select_save_location_usecase.h"
#include "testing/fake_persistence_service.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The usecase uses real folder, file and path checks. Only the settings are fake, and they stay
// reachable through `settings`.
class SelectSaveLocationUseCaseTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    // `settings` is declared before `usecase`, so it is already built when the usecase's
    // initializer copies it.
    SelectSaveLocationUseCase usecase{Logger("test"), std::make_unique<FolderPermission>(Logger("test")),
                                      std::make_unique<FakePersistenceService>(settings),
                                      std::make_unique<FileService>(Logger("test")),
                                      CheckFilePathFactory::createCheckFilePath(Logger("test"))};
    QTemporaryDir dir;

    bool valid(const QString& path) { return waitForTask(usecase.checkValidFolderPath(path)); }

    // An existing folder below the temporary one whose path has exactly `length` code units.
    QString folderOfLength(int length, QChar fill = u'a')
    {
        QString path = dir.path() + QLatin1Char('/');
        const int missing = length - int(path.size());
        EXPECT_GT(missing, 0);
        path += QString(missing, fill);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
};

} // namespace

TEST_F(SelectSaveLocationUseCaseTest, LengthLimitIs215CodeUnits)
{
    // 215 code units is accepted and 216 is rejected.
    EXPECT_TRUE(valid(folderOfLength(215)));
    EXPECT_FALSE(valid(folderOfLength(216)));
    // A character outside the BMP counts twice.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x81");
    QString path = dir.path() + QLatin1Char('/');
    // Padding to 213 units and adding the two-unit character gives 215, as asserted. One more 'c'
    // makes 216, which is rejected.
    path += QString(213 - int(path.size()), u'b') + emoji;
    ASSERT_EQ(path.size(), 215);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_TRUE(valid(path));
    ASSERT_TRUE(QDir().mkpath(path + u'c'));
    EXPECT_FALSE(valid(path + u'c'));
}

TEST_F(SelectSaveLocationUseCaseTest, MissingFolderOrAFileFails)
{
    // Checking a missing folder must not create it.
    EXPECT_FALSE(valid(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(valid(file.fileName()));
    EXPECT_FALSE(valid(QString()));
}

// Validating runs a write test. Afterwards the folder holds only the earlier file, counting hidden
// ones, and that file's content is unchanged.
TEST_F(SelectSaveLocationUseCaseTest, WriteTestLeavesTheFolderAsItWas)
{
    QFile kept(dir.filePath(QStringLiteral("cache.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the user's own");
    kept.close();

    EXPECT_TRUE(valid(dir.path()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cache.txt"});
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own");
}

TEST_F(SelectSaveLocationUseCaseTest, FolderThatCannotBeWrittenOrListedFails)
{
    ErrorLogCapture log;
    // Not even root may create files here.
    EXPECT_FALSE(valid(QStringLiteral("/proc/self")));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().rfind("Access Permission Failed: ", 0), 0u);

    // Root bypasses permission bits, so the checks below would pass wrongly for root and are
    // skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not hold back root";
    const QString readOnly = dir.filePath(QStringLiteral("readonly"));
    const QString unlistable = dir.filePath(QStringLiteral("unlistable"));
    QDir().mkpath(readOnly);
    QDir().mkpath(unlistable);
    // readonly gets read and search but no write; unlistable gets write and search but no read.
    // Both are rejected, so a folder needs both write and list access.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(unlistable, QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(valid(readOnly));
    EXPECT_FALSE(valid(unlistable));
    // Full owner rights are restored so QTemporaryDir can delete both folders.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(unlistable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SelectSaveLocationUseCaseTest, StoredFolderReadAndWritten)
{
    ErrorLogCapture log;
    // Nothing stored yields an empty string and exactly one error line.
    EXPECT_EQ(waitForTask(usecase.getFolderPath()), QString());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Failed to load folder path: ", 0), 0u);

    waitForTask(usecase.setFolderPath(QStringLiteral("/data/boards")));
    EXPECT_EQ(waitForTask(usecase.getFolderPath()), u"/data/boards");

    // A failed write does not throw out of setFolderPath, and the earlier stored folder remains.
    settings->failWrites = true;
    EXPECT_NO_THROW(waitForTask(usecase.setFolderPath(QStringLiteral("/elsewhere"))));
    EXPECT_EQ(waitForTask(usecase.getFolderPath()), u"/data/boards");
}

TEST_F(SelectSaveLocationUseCaseTest, DefaultFolderUnderDocumentsElseDownloads)
{
    // Both variables are saved here and restored at the end, because the test changes them for the
    // whole process.
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdgConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    // No user-dirs file: Documents and Downloads are the plain folders below HOME.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());

    const QString expected = dir.filePath(QStringLiteral("Documents/Zelvo Tavlo"));
    // Getting the default folder also creates it.
    EXPECT_EQ(waitForTask(usecase.getAppDefaultFolderPath()), expected);
    EXPECT_TRUE(QDir(expected).exists());

    // Documents is a file: the product folder cannot be made below it.
    QDir(dir.filePath(QStringLiteral("Documents"))).removeRecursively();
    QFile blocker(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ErrorLogCapture log;
    EXPECT_EQ(waitForTask(usecase.getAppDefaultFolderPath()), dir.filePath(QStringLiteral("Downloads")));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().rfind("Failed to create folder: ", 0), 0u);

    qputenv("HOME", home);
    // isNull tells an unset variable from an empty one, so an originally unset variable is unset
    // again.
    if (xdgConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdgConfig);
}

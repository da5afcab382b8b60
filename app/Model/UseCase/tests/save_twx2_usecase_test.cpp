// Storage of received files with the real file service on a temporary folder.
#include "Model/Driver/disk_free_space.h"
#include "Model/Driver/file_service.h"
#include "Model/Driver/storage_check.h"
#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/UseCase/save_twx2_usecase.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace save_twx2_usecase_test {

// A missing file yields "<missing>", which no expected content equals, so the comparison fails
// instead of the test stopping.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The constructor points the stored setting at a base folder that does not exist yet. It also
// routes every log line into `log`. The destructor clears the sink so later logging does not reach
// this destroyed vector.
struct Fixture {
    Fixture()
    {
        settings->values["AnnotationFileFolderPath"] = base;
        Logger::setSink([this](Logger::Level, std::string_view, std::string_view line) { log.emplace_back(line); });
    }
    ~Fixture() { Logger::setSink({}); }

    // Each call replaces `made`, so a reference from an earlier call dangles afterwards. The
    // free-space check records each folder asked about, then throws or returns freeBytes. The
    // clock and documents lambdas read fixture fields, so changing `now` affects later calls.
    SaveTwx2Usecase& useCase(std::shared_ptr<FileServiceIF> files = nullptr)
    {
        if (!files)
            files = std::make_shared<FileService>(Logger("files"));
        auto storage = std::make_shared<StorageCheck>(Logger("storage"), [this](const std::u16string& path) {
            checkedFolders.push_back(QString::fromStdU16String(path));
            if (freeSpaceError)
                throw DiskFreeSpaceError(5, true);
            return freeBytes;
        });
        made = std::make_unique<SaveTwx2Usecase>(
            files, storage, std::make_shared<FakePersistenceService>(settings), Logger("save"), [this] { return now; },
            [this] { return documents.path(); });
        return *made;
    }
    // Receives the bytes as the receiver does (into the path prepared for them) and stores them.
    QString receive(SaveTwx2Usecase& u, const QByteArray& bytes)
    {
        // prepareReceiving runs first because it creates the folders and returns the path. The
        // bytes are then written there, and storeReceivedFile moves them to their final name.
        const QString receiving = waitForTask(u.prepareReceiving());
        writeFile(receiving, bytes);
        return u.storeReceivedFile(receiving);
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // Truncate makes a rewrite replace earlier bytes rather than keep the remainder.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    bool logged(const std::string& part) const
    {
        for (const auto& line : log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    QTemporaryDir root;
    QTemporaryDir documents;
    // The base lies inside `root`, has a space in its name, and is created only by the usecase.
    QString base = root.filePath("save base");
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    // A clock of 2026-03-07 09:05:01 gives the dated folder "20260307" and the file name "090501".
    QDateTime now{QDate(2026, 3, 7), QTime(9, 5, 1)};
    // This default is above the free-space boundary tested in FreeSpaceRule, so other tests never
    // hit a full disk.
    std::uint64_t freeBytes = 200'000'000;
    bool freeSpaceError = false;
    QStringList checkedFolders;
    std::vector<std::string> log;
    std::unique_ptr<SaveTwx2Usecase> made;
};

TEST(SaveTwx2Usecase, KeepsTheReceivedFileUnderTheDatedFolderWithAndWithoutTag)
{
    const struct {
        const char* tag;
        const char* folder;
    } cases[] = {{"", "20260307"}, {"Room 4", "20260307_Room 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Fixture f;
        auto& u = f.useCase();
        EXPECT_TRUE(waitForTask(u.updateSaveFolderPath(c.tag)));
        const QString folder = QDir(f.base).filePath(c.folder);
        EXPECT_EQ(u.saveFolderPath(), folder);
        const QString receiving = waitForTask(u.prepareReceiving());
        // The incoming file is written to .cache/receiving.part below the dated folder, not into
        // the dated folder itself.
        EXPECT_EQ(receiving, folder + "/.cache/receiving.part");
        const QByteArray bytes("PK\x03\x04\x00\xff binary", 14);
        f.writeFile(receiving, bytes);
        const QString stored = u.storeReceivedFile(receiving);
        // The stored name is the clock time as hours, minutes and seconds: 09:05:01 becomes
        // 090501.twx2, in the same .cache folder.
        EXPECT_EQ(stored, folder + "/.cache/090501.twx2");
        EXPECT_EQ(readAll(stored), bytes);
        // Only the stored file is left, so receiving.part was moved rather than copied.
        EXPECT_EQ(QDir(folder + "/.cache").entryList(QDir::Files), QStringList{"090501.twx2"}) << "renamed, not copied";
        // The volume is asked about through the base folder.
        EXPECT_EQ(f.checkedFolders, QStringList{f.base});
    }
}

// Three files stored in the same second get 090501, 090501_2 and 090501_3. Each keeps its own
// content, so none overwrote another.
TEST(SaveTwx2Usecase, FilesOfOneSecondGetNumberedNamesAndNothingIsReplaced)
{
    Fixture f;
    auto& u = f.useCase();
    waitForTask(u.updateSaveFolderPath(""));
    const QString first = f.receive(u, "one");
    const QString second = f.receive(u, "two");
    const QString third = f.receive(u, "three");
    EXPECT_TRUE(second.endsWith("/090501_2.twx2"));
    EXPECT_TRUE(third.endsWith("/090501_3.twx2"));
    EXPECT_EQ(readAll(first), "one");
    EXPECT_EQ(readAll(second), "two");
    EXPECT_EQ(readAll(third), "three");
}

// updateSaveFolderPath returns true only when the folder changes. The same tag one day later keeps
// 20260307 and returns false. A new tag, or a new base read from the settings, picks up the
// current date, 20260308.
TEST(SaveTwx2Usecase, TheDateIsKeptUntilTheBaseOrTheTagChanges)
{
    Fixture f;
    auto& u = f.useCase();
    EXPECT_TRUE(waitForTask(u.updateSaveFolderPath("a")));
    f.now = f.now.addDays(1);
    EXPECT_FALSE(waitForTask(u.updateSaveFolderPath("a")));
    EXPECT_TRUE(u.saveFolderPath().endsWith("/20260307_a"));
    EXPECT_TRUE(waitForTask(u.updateSaveFolderPath("b")));
    EXPECT_TRUE(u.saveFolderPath().endsWith("/20260308_b"));
    f.settings->values["AnnotationFileFolderPath"] = f.root.filePath("other");
    EXPECT_TRUE(waitForTask(u.updateSaveFolderPath("b")));
    EXPECT_EQ(u.saveFolderPath(), f.root.filePath("other") + "/20260308_b");
}

// With no stored base, the folder falls back to the product folder under the documents path. The
// missing setting is logged.
TEST(SaveTwx2Usecase, AnUnreadableSettingFallsBackToTheDocumentsFolder)
{
    Fixture f;
    f.settings->values.clear();
    auto& u = f.useCase();
    waitForTask(u.updateSaveFolderPath(""));
    EXPECT_EQ(u.saveFolderPath(), f.documents.filePath("Zelvo Tavlo/20260307"));
    EXPECT_TRUE(f.logged("Failed to get save folder path: Registry value not found."));
}

TEST(SaveTwx2Usecase, FreeSpaceRule)
{
    // The boundary is 104'857'600 free bytes, which is enough; one byte fewer refuses. When the
    // check throws, storing goes ahead and two log lines are written.
    const struct {
        std::uint64_t freeBytes;
        bool error;
        bool stored;
    } cases[] = {
        {104'857'600, false, true},
        {104'857'599, false, false},
        // An unreadable figure counts as enough space.
        {0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        Fixture f;
        f.freeBytes = c.freeBytes;
        f.freeSpaceError = c.error;
        auto& u = f.useCase();
        waitForTask(u.updateSaveFolderPath(""));
        if (c.stored)
            EXPECT_EQ(readAll(f.receive(u, "x")), "x");
        else
            EXPECT_THROW(waitForTask(u.prepareReceiving()), StorageFullException);
        if (c.error) {
            EXPECT_TRUE(f.logged("Access denied to the directory: "));
            EXPECT_TRUE(f.logged("Failed to check storage: Failed to retrieve disk space information. Error code: 5"));
        }
    }
}

// A plain file where the base folder should be makes creating the dated folder fail. The message
// is expected to start with the given prefix.
TEST(SaveTwx2Usecase, AFolderThatCannotBeCreatedIsAFolderCreationFailure)
{
    Fixture f;
    QFile blocker(f.base);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the base folder should be
    blocker.close();
    auto& u = f.useCase();
    waitForTask(u.updateSaveFolderPath(""));
    try {
        waitForTask(u.prepareReceiving());
        FAIL() << "prepared";
    } catch (const FolderCreationException& e) {
        // rfind(..., 0) == 0 tests that the message starts with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to create folder: Folder Create Failed: ", 0), 0u) << e.what();
    }
}

// When the dated folder already exists, it is only logged as existing, and .cache alone is
// created.
TEST(SaveTwx2Usecase, OnlyTheMissingCacheFolderIsCreated)
{
    Fixture f;
    auto& u = f.useCase();
    waitForTask(u.updateSaveFolderPath(""));
    ASSERT_TRUE(QDir().mkpath(u.saveFolderPath()));
    waitForTask(u.prepareReceiving());
    EXPECT_TRUE(f.logged("Folder Already Exists: " + u.saveFolderPath().toStdString()));
    EXPECT_TRUE(f.logged("Folder Create Succeeded: " + (u.saveFolderPath() + "/.cache").toStdString()));
}

// A real FileService whose rename always throws, so the storing step fails after a successful
// receive.
class FailingRenames : public FileService {
public:
    FailingRenames() : FileService(Logger("files")) {}
    QString renameToNewName(const QString&, const QString&, const QString&) override
    {
        throw GeneralException("Failed to save file: Permission denied");
    }
};

// A refused rename and a missing received file both raise FileCreationException, with "Failed to
// save file:" given twice. In both cases .cache is empty afterwards, so the received file does not
// remain.
TEST(SaveTwx2Usecase, AReceivedFileThatCannotBeKeptIsAFileCreationFailureAndIsRemoved)
{
    const struct {
        const char* name;
        bool failRename;
        bool received;
        std::string error;
    } cases[] = {
        {"rename refused", true, true,
         "FileCreationException: Failed to save file: Failed to save file: Permission denied"},
        {"received file missing", false, false, "FileCreationException: Failed to save file: Failed to save file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto& u = f.useCase(c.failRename ? std::make_shared<FailingRenames>() : nullptr);
        waitForTask(u.updateSaveFolderPath(""));
        const QString receiving = waitForTask(u.prepareReceiving());
        if (c.received)
            f.writeFile(receiving, "x");
        try {
            u.storeReceivedFile(receiving);
            FAIL() << "stored";
        } catch (const FileCreationException& e) {
            EXPECT_EQ(e.toString().rfind(c.error, 0), 0u) << e.toString();
        }
        EXPECT_TRUE(QDir(u.saveFolderPath() + "/.cache").isEmpty());
    }
}

} // namespace save_twx2_usecase_test

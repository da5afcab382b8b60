// Which folder Open shows: today's (with the tag) when it exists, else the base folder; and
// what counts as the file manager's success.
#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/open_file_system/open_file_system_win.h"
#include "Model/UseCase/open_save_folder_usecase.h"
#include "testing/fake_persistence_service.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records every path it is asked to open and always reports success. A test can then compare the
// exact list of opens.
struct RecordingOpener : OpenFileSystemIF {
    QStringList opened;
    QCoro::Task<bool> openFileSystem(QString path) override
    {
        opened << path;
        co_return true;
    }
};

// Its exit code is set per case. With failStart it throws ProcessStartError before recording
// anything, so lastProgram and lastArguments keep their earlier values.
struct FixedExitRunner : ProcessRunnerIf {
    int exitCode = 1;
    bool failStart = false;
    QStringList lastArguments;
    QString lastProgram;
    QCoro::Task<int> run(QString executable, QStringList arguments) override
    {
        if (failStart)
            throw ProcessStartError("No such file");
        lastProgram = executable;
        lastArguments = arguments;
        co_return exitCode;
    }
    void startDetached(QString, QStringList) override {}
    void dispose() override {}
};

} // namespace

// The date passed in is "20261214". A tag is joined to the date with an underscore. When the
// tagged folder is missing, the base folder opens rather than the untagged dated folder, even if
// that one exists.
TEST(OpenSaveFolderUseCase, TodaysFolderElseTheBase)
{
    QTemporaryDir base;
    const QString native = QDir::toNativeSeparators(base.path());
    struct Case {
        QString tag;
        QStringList existing;
        QString opened;
    };
    const QString sep = QDir::separator();
    const Case cases[] = {
        {"", {"20261214"}, native + sep + "20261214"},
        {"", {}, native},
        {"abc", {"20261214_abc", "20261214"}, native + sep + "20261214_abc"},
        {"abc", {"20261214"}, native},
    };
    for (const Case& c : cases) {
        // The base folder is emptied and recreated for each case, so folders made by an earlier
        // case cannot satisfy a later one.
        QDir(base.path()).removeRecursively();
        QDir().mkpath(base.path());
        for (const QString& folder : c.existing)
            QDir(base.path()).mkdir(folder);
        auto settings = std::make_shared<FakeSettings>();
        // The base is stored with native separators, so each expected path joins its parts with
        // QDir::separator().
        settings->values["AnnotationFileFolderPath"] = native;
        auto opener = std::make_shared<RecordingOpener>();
        OpenSaveFolderUseCase usecase(std::make_unique<FakePersistenceService>(settings), opener, Logger("test"));
        waitForTask(usecase.openFolder(QStringLiteral("20261214"), c.tag));
        // Each openFolder call must reach the opener exactly once, with exactly one path.
        EXPECT_EQ(opener->opened, QStringList{c.opened}) << c.tag.toStdString() << c.existing.size();
    }
}

// With no AnnotationFileFolderPath stored, the opener is still called once, and it receives an
// empty path.
TEST(OpenSaveFolderUseCase, UnreadableBaseOpensTheFileManagerWithNothing)
{
    auto opener = std::make_shared<RecordingOpener>();
    OpenSaveFolderUseCase usecase(std::make_unique<FakePersistenceService>(std::make_shared<FakeSettings>()), opener,
                                  Logger("test"));
    waitForTask(usecase.openFolder(QStringLiteral("20261214"), QString()));
    EXPECT_EQ(opener->opened, QStringList{QString()});
}

TEST(OpenFileSystemWin, OnlyTheProgramsSuccessCodeCounts)
{
    // Only exit code 1 counts as success; 0 and 2 both fail. Each failure writes exactly one error
    // line to the log.
    for (const auto& [code, success] : {std::pair{1, true}, {0, false}, {2, false}}) {
        auto runner = std::make_unique<FixedExitRunner>();
        runner->exitCode = code;
        FixedExitRunner* seen = runner.get();
        OpenFileSystemWin opener(std::move(runner), QStringLiteral("explorer"), 1, Logger("test"));
        ErrorLogCapture log;
        // A path with a space and an ampersand reaches the runner unchanged, as one argument,
        // after the configured program name.
        EXPECT_EQ(waitForTask(opener.openFileSystem(QStringLiteral("C:\\Boards & more"))), success) << code;
        EXPECT_EQ(seen->lastProgram, u"explorer");
        EXPECT_EQ(seen->lastArguments, QStringList{"C:\\Boards & more"});
        EXPECT_EQ(log.lines.size(), success ? 0u : 1u);
    }
    // Here the runner throws ProcessStartError. openFileSystem must turn that into false instead
    // of letting the exception out.
    auto runner = std::make_unique<FixedExitRunner>();
    runner->failStart = true;
    OpenFileSystemWin opener(std::move(runner), QStringLiteral("explorer"), 1, Logger("test"));
    EXPECT_FALSE(waitForTask(opener.openFileSystem(QStringLiteral("C:\\Boards"))));
}

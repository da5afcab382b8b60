// Starts the real executable, laid out as it ships: the program with data/app.so beside it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a new temporary folder with its own copy of the built program, so one test's
// data/app.so can never be seen by another.
class HostExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_folder.isValid());
        _executable = _folder.filePath(QStringLiteral("Zelvo Tavlo"));
        // QFile::copy refuses to overwrite an existing file; the fresh folder guarantees the
        // target does not exist yet.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZT_HOST_EXECUTABLE), _executable));
    }

    void installApplication(const QString& library)
    {
        // mkpath also succeeds when data already exists. The library must sit at data/app.so
        // beside the program copy.
        ASSERT_TRUE(QDir(_folder.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QFile::copy(library, _folder.filePath(QStringLiteral("data/app.so"))));
    }

    // Exit code, or -1 when the program did not end by itself.
    int run(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the host create its window and run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(_executable, arguments);
        // After 30 seconds the child is killed, and waited for again so that QProcess is not
        // destroyed while the child is still running.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // Output is read only when the program finishes by itself; on a timeout _output keeps its
        // earlier value.
        _output = QString::fromUtf8(process.readAllStandardOutput());
        // A crash is not a NormalExit, so it reports -1 just like a timeout.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir _folder;
    QString _executable;
    QString _output;
};

TEST_F(HostExecutableTest, ExitsWithOneWhenTheApplicationLibraryIsMissing)
{
    // installApplication was not called, so data/app.so is missing and the program must end with
    // exit code 1.
    EXPECT_EQ(run({}), 1);
}

TEST_F(HostExecutableTest, RunsTheApplicationInItsHiddenFramelessWindowAndExitsWithZeroWhenItCloses)
{
    installApplication(QStringLiteral(ZT_TEST_APP_LIBRARY));
    // The test application prints its report only when --report-and-close comes first; "b c"
    // checks that an argument containing a space stays one argument.
    ASSERT_EQ(run({QStringLiteral("--report-and-close"), QStringLiteral("a"), QStringLiteral("b c")}), 0)
        << _output.toStdString();

    const QStringList expected{
        QStringLiteral("loaded=1"),
        QStringLiteral("title=tvl_app"),
        QStringLiteral("frameless=1"),
        QStringLiteral("visible=0"),
        QStringLiteral("size=1280x720"),
        QStringLiteral("plugins=window_frame,app_core,background_effects,js_bridge,location,system_tray,"
                       "url_launcher,window_size,single_instance"),
        QStringLiteral("arguments=[--report-and-close][a][b c]"),
        QStringLiteral("assets=") + QDir(_folder.path()).canonicalPath() + QStringLiteral("/data/ondrel_assets"),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(_output.contains(line + '\n')) << line.toStdString() << "\nin:\n" << _output.toStdString();
}

TEST_F(HostExecutableTest, OptionsTheToolkitKnowsReachTheApplicationUnchanged)
{
    installApplication(QStringLiteral(ZT_TEST_APP_LIBRARY));
    // Options such as -style and -platform must reach the application unchanged and in their
    // order, rather than being taken out by the toolkit.
    ASSERT_EQ(run({QStringLiteral("--report-and-close"), QStringLiteral("-reverse"), QStringLiteral("-style"),
                   QStringLiteral("fusion"), QStringLiteral("-platform"), QStringLiteral("offscreen"),
                   QStringLiteral("-session"), QStringLiteral("s1")}),
              0)
        << _output.toStdString();
    const QString expected = QStringLiteral(
        "arguments=[--report-and-close][-reverse][-style][fusion][-platform][offscreen][-session][s1]\n");
    EXPECT_TRUE(_output.contains(expected)) << _output.toStdString();
}

} // namespace

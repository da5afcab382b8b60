// The convert tool on the test worker: the files it counts as left out are those the converter
// refused and those its conversions left out.
#include "test_twx2_files.h"
#include "worker/parent/tests/convert_tool_process.h"

#include <gtest/gtest.h>

namespace {

// What the tool reports of a run on the files, with the test worker misbehaving as `hook` says.
struct ToolRun {
    int exitCode = -1;
    QStringList figures;
    QString errors;
};
ToolRun runTool(const std::vector<std::pair<const char*, QByteArray>>& files, const QString& hook)
{
    const ToolFolder tool(TWX_CONV_TEST_WORKER);
    QStringList paths;
    for (const auto& [name, bytes] : files)
        paths << tool.write(QString::fromLatin1(name), bytes);
    QProcessEnvironment environment;
    environment.insert("TWX_CONV_TEST_WORKER", hook);
    const std::unique_ptr<QProcess> run = tool.start(paths, QStringLiteral("-"), ::getuid(), environment);
    EXPECT_TRUE(run->waitForFinished(300'000));
    return {run->exitCode(), QString::fromLocal8Bit(run->readAllStandardOutput()).trimmed().split(' '),
            QString::fromLocal8Bit(run->readAllStandardError())};
}

const QByteArray kPage = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});

TEST(ConvertTool, CountsEveryFileLeftOutOnceAndNamesIt)
{
    // b.twx2 is read, and fails the conversion; d.twx2 is refused as it is read.
    const ToolRun run = runTool({{"a.twx2", kPage}, {"b.twx2", kPage}, {"c.twx2", kPage}, {"d.twx2", "not a zip"}},
                                "convert-crash:b.twx2");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.figures.size(), 8);
    EXPECT_EQ(run.figures[6], "1") << "presentations";
    EXPECT_EQ(run.figures[7], "2") << "files left out";
    EXPECT_EQ(run.errors.count("b.twx2 left out: "), 1) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("d.twx2 left out: "), 1) << run.errors.toStdString();
}

// A lone file that the presentation cannot be written with goes as a lone file refused as it is
// read: named once, counted, and the run ends well with a presentation of nothing.
TEST(ConvertTool, ALoneFileLeftOutAsItIsWrittenGoesAsOneRefusedAsItIsRead)
{
    const struct {
        const char* how;
        QByteArray bytes;
        const char* hook;
    } cases[] = {
        {"refused as it is read", "not a zip", ""},
        {"the worker dies writing it", kPage, "convert-crash:a.twx2"},
        {"the build fails", kPage, "convert-fail:a.twx2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const ToolRun run = runTool({{"a.twx2", c.bytes}}, c.hook);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.figures.size(), 8);
        EXPECT_EQ(run.figures[6], "1") << "presentations";
        EXPECT_EQ(run.figures[7], "1") << "files left out";
        EXPECT_EQ(run.errors.count("a.twx2 left out: "), 1) << run.errors.toStdString();
    }
}

} // namespace

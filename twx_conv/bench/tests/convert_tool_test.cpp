// The convert tool on the test worker: the files it counts as left out are those the converter
// refused and those its conversions left out.
#include "test_twx2_files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tool finds the worker beside its asset folder: here the test worker.
struct ToolFolder {
    ToolFolder()
    {
        QFile::link(QStringLiteral(TWX_CONV_TEST_ASSET_DIR), folder.filePath("assets"));
        QFile::link(QStringLiteral(TWX_CONV_TEST_WORKER), folder.filePath("twx_conv_worker"));
    }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    QTemporaryDir folder;
};

TEST(ConvertTool, CountsEveryFileLeftOutOnceAndNamesIt)
{
    ToolFolder tool;
    const QByteArray page = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});
    QStringList arguments{tool.folder.filePath("assets"), "twx2", "-"};
    for (const char* name : {"a.twx2", "b.twx2", "c.twx2"})
        arguments << tool.write(name, page);
    arguments << tool.write("d.twx2", "not a zip");
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // b.twx2 is read, and fails the conversion; d.twx2 is refused as it is read.
    environment.insert("TWX_CONV_TEST_WORKER", "convert-crash:b.twx2");
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(TWX_CONV_BENCH_CONVERT), arguments);
    ASSERT_TRUE(run.waitForFinished(300'000));
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();
    const QStringList figures = QString::fromLocal8Bit(run.readAllStandardOutput()).split(' ');
    ASSERT_EQ(figures.size(), 8);
    EXPECT_EQ(figures[6], "1") << "presentations";
    EXPECT_EQ(figures[7].trimmed(), "2") << "files left out";
    EXPECT_EQ(errors.count("b.twx2 left out: "), 1) << errors.toStdString();
    EXPECT_EQ(errors.count("d.twx2 left out: "), 1) << errors.toStdString();
}

} // namespace

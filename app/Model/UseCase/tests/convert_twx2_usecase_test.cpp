// Presentation output with a fake converter (once the real one) and the real file service on a
// temporary folder.
#include "Model/Driver/file_service.h"
#include "Model/Gateway/twx2_converter.h"
#include "Model/UseCase/convert_twx2_usecase.h"
#include "test_twx2_files.h"
#include "testing/fake_twx2_converter.h"
#include "testing/stored_file_reading_converter.h"
#include "twx_conv/presentation_converter.h"
#include "wait_for_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace convert_twx2_usecase_test {

// Stores the bytes in the folder under the name, as the receive run stores a file; its path.
QString storedFile(const QTemporaryDir& folder, const QByteArray& bytes, const QString& name)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return file.fileName();
}

struct Fixture {
    Fixture()
    {
        waitForTask(useCase.init(20));
        waitForTask(useCase.updateSaveFolderPath(folder.path()));
    }
    QStringList presentations(const QString& in) const
    {
        return QDir(in).entryList({"*.pptx"}, QDir::Files, QDir::Name);
    }
    QByteArray read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Adds files f<n> in turn; answers the numbers of those after which a presentation was due.
    QList<int> add(int count)
    {
        QList<int> due;
        for (int i = 0; i < count; ++i) {
            ++added;
            if (waitForTask(
                    useCase.addSlide(stored("f" + QByteArray::number(added), QStringLiteral("f%1.twx2").arg(added)))))
                due.append(added);
        }
        return due;
    }
    QString stored(const QByteArray& bytes, const QString& name) const { return storedFile(cache, bytes, name); }

    QTemporaryDir folder;
    QTemporaryDir cache;
    std::shared_ptr<FakeConverterState> converter = std::make_shared<FakeConverterState>();
    QDateTime now{QDate(2026, 3, 7), QTime(14, 0, 9)};
    ConvertTwx2UseCase useCase{std::make_shared<FakeTwx2Converter>(converter),
                               std::make_shared<FileService>(Logger("files")), Logger("convert"),
                               [this] { return now; }};
    int added = 0;
};

// The files f<first>..f<last>, as the fake converter holds them.
QList<QByteArray> files(int first, int last)
{
    QList<QByteArray> names;
    for (int i = first; i <= last; ++i)
        names.append("f" + QByteArray::number(i));
    return names;
}

// The converter is told the bound, and answers that the twentieth file is the last.
TEST(ConvertTwx2UseCase, AsksForAPresentationAtTheTwentiethFileAndWritesThemAll)
{
    Fixture f;
    EXPECT_EQ(f.converter->maxFiles, 20);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(waitForTask(f.useCase.addSlide(f.stored("f" + QByteArray::number(i), QStringLiteral("f%1").arg(i)))),
                  i == 20)
            << i;
    waitForTask(f.useCase.outputPptx());
    ASSERT_EQ(f.presentations(f.folder.path()), QStringList{"140009.pptx"});
    ASSERT_EQ(f.converter->built.size(), 1);
    EXPECT_EQ(f.converter->built[0].size(), 20);
    EXPECT_TRUE(f.read(f.folder.filePath("140009.pptx")).startsWith("PPTX:f1|f2|"));
    EXPECT_EQ(f.useCase.slideNum(), 0);
    // A fresh converter for the next presentation.
    EXPECT_TRUE(f.converter->pending.isEmpty());
}

TEST(ConvertTwx2UseCase, NothingPendingWritesNothingAndTwoInOneSecondKeepBoth)
{
    Fixture f;
    waitForTask(f.useCase.outputPptx());
    EXPECT_TRUE(f.presentations(f.folder.path()).isEmpty());
    f.add(7);
    waitForTask(f.useCase.outputPptx());
    f.add(1);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.presentations(f.folder.path()), (QStringList{"140009.pptx", "140009_2.pptx"}));
    EXPECT_EQ(f.read(f.folder.filePath("140009_2.pptx")), "PPTX:f8");
}

// Captures what the use case logs as errors while it lives.
struct ErrorLog {
    ErrorLog()
    {
        Logger::setSink([this](Logger::Level level, std::string_view, std::string_view message) {
            if (level == Logger::Level::error)
                lines.emplace_back(message);
        });
    }
    ~ErrorLog() { Logger::setSink({}); }
    int count(const std::string& start) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
    }
    std::vector<std::string> lines;
};

// The converter decides what it leaves out; the use case logs each such file once, from the
// converter's answers: refused as it was read, or left out as its presentation was written.
TEST(ConvertTwx2UseCase, EachFileTheConverterLeavesOutIsLoggedOnce)
{
    ErrorLog log;
    Fixture f;
    f.converter->rejected = "f2";
    f.converter->leftOutAtBuild = "f3";
    f.add(4);
    EXPECT_EQ(f.useCase.slideNum(), 3);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.read(f.folder.filePath("140009.pptx")), "PPTX:f1|f4");
    EXPECT_EQ(log.count("f2.twx2 left out: not a TWX2 container"), 1);
    EXPECT_EQ(log.count("f3.twx2 left out: the worker died"), 1);
    EXPECT_EQ(log.count("f1.twx2"), 0);
    EXPECT_EQ(log.count("f4.twx2"), 0);
}

// A presentation whose every file the converter leaves out as it writes it holds nothing: it is
// not written and its file is named once, as when the only file is refused as it is read; nothing
// fails, and the next presentation is written.
TEST(ConvertTwx2UseCase, APresentationOfNothingIsNotWrittenAndItsFilesAreNamedOnce)
{
    ErrorLog log;
    Fixture f;
    f.converter->leftOutAtBuild = "f1";
    f.add(1);
    waitForTask(f.useCase.outputPptx());
    EXPECT_TRUE(f.presentations(f.folder.path()).isEmpty());
    EXPECT_EQ(log.lines, std::vector<std::string>{"f1.twx2 left out: the worker died"});
    f.add(1);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.presentations(f.folder.path()), QStringList{"140009.pptx"});
    EXPECT_EQ(f.read(f.folder.filePath("140009.pptx")), "PPTX:f2");
}

// A build that fails (no file of it converts) is not carried into the next presentation: its
// files are named once as left out, and the next presentation starts empty.
TEST(ConvertTwx2UseCase, AFailedBuildLeavesItsFilesOutAndTheNextStartsEmpty)
{
    ErrorLog log;
    Fixture f;
    f.add(3);
    f.converter->failConvert = true;
    EXPECT_THROW(waitForTask(f.useCase.outputPptx()), std::exception);
    f.converter->failConvert = false;
    EXPECT_EQ(f.useCase.slideNum(), 0);
    EXPECT_TRUE(f.converter->pending.isEmpty());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(log.count(QStringLiteral("f%1.twx2 left out: ").arg(i).toStdString()), 1) << i;
    f.add(1);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.converter->built, (QList<QList<QByteArray>>{files(4, 4)}));
    EXPECT_EQ(log.count("f4.twx2"), 0);
    EXPECT_EQ(f.presentations(f.folder.path()), QStringList{"140009.pptx"});
}

// A file that waited for room while a build failed is not named with that build's files: it
// goes into the next presentation.
TEST(ConvertTwx2UseCase, AFileThatWaitedForRoomGoesIntoTheNextPresentationAfterAFailedBuild)
{
    ErrorLog log;
    Fixture f;
    EXPECT_EQ(f.add(21), (QList<int>{20, 21}));
    f.converter->failConvert = true;
    EXPECT_THROW(waitForTask(f.useCase.outputPptx()), std::exception);
    f.converter->failConvert = false;
    EXPECT_EQ(f.converter->pending, files(21, 21));
    EXPECT_EQ(log.count("f21.twx2"), 0);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.converter->built, (QList<QList<QByteArray>>{files(21, 21)}));
}

// A file that does not fit beside the pending ones makes the presentation due however few they
// are, and goes first into the next one, ahead of the files that came meanwhile, also when one
// of those does not fit beside it in turn; a file too large for any presentation is refused as
// an unreadable one.
TEST(ConvertTwx2UseCase, AFileThatDoesNotFitBesideThePendingOnesStartsTheNextPresentation)
{
    Fixture f;
    f.converter->room = 4; // two files f1..f9
    EXPECT_EQ(f.add(6), (QList<int>{3, 4, 5, 6}));
    EXPECT_EQ(f.converter->pending, files(1, 2));
    EXPECT_EQ(f.useCase.slideNum(), 2);
    // The files that waited fill the next presentation as they are handed over: it is written at
    // once, and the last two wait in the one after.
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.converter->built, (QList<QList<QByteArray>>{files(1, 2), files(3, 4)}));
    EXPECT_EQ(f.converter->pending, files(5, 6));
    EXPECT_EQ(f.add(1), QList<int>{7});
    waitForTask(f.useCase.outputPptx());
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.converter->built, (QList<QList<QByteArray>>{files(1, 2), files(3, 4), files(5, 6), files(7, 7)}));
    EXPECT_EQ(f.presentations(f.folder.path()).size(), 4);
    EXPECT_EQ(f.useCase.slideNum(), 0);

    EXPECT_FALSE(waitForTask(f.useCase.addSlide(f.stored("larger than four", "big.twx2"))));
    EXPECT_EQ(f.useCase.slideNum(), 0);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.converter->built.size(), 4);
}

// A folder change writes the pending files into the previous folder, and the file that did not
// fit beside them starts the presentation of the new one.
TEST(ConvertTwx2UseCase, AFolderChangeWritesAFullPresentationAndTheFileThatDidNotFitStartsTheNext)
{
    Fixture f;
    QTemporaryDir next;
    f.converter->room = 6;
    EXPECT_EQ(f.add(4), QList<int>{4});
    EXPECT_TRUE(waitForTask(f.useCase.updateSaveFolderPath(next.path())));
    EXPECT_EQ(f.read(f.folder.filePath("140009.pptx")), "PPTX:f1|f2|f3");
    EXPECT_TRUE(f.add(1).isEmpty());
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.read(next.filePath("140009.pptx")), "PPTX:f4|f5");
}

TEST(ConvertTwx2UseCase, AnUnreadableFileIsNotCounted)
{
    Fixture f;
    f.converter->rejected = "bad";
    EXPECT_FALSE(waitForTask(f.useCase.addSlide(f.stored("bad", "bad.twx2"))));
    EXPECT_EQ(f.useCase.slideNum(), 0);
}

// With the real converter: the log names a refused file as the receive run stored it.
TEST(ConvertTwx2UseCase, ARefusedFileIsLoggedUnderTheNameItWasStoredUnder)
{
    class Host : public PptxgenjsScriptHostIF {
        QCoro::Task<> init() override { co_return; }
        QCoro::Task<QByteArray> convert(PresentationBinaryData) override { co_return "PPTX"; }
    };
    std::vector<std::string> errors;
    Logger::setSink([&](Logger::Level level, std::string_view, std::string_view message) {
        if (level == Logger::Level::error)
            errors.emplace_back(message);
    });
    {
        QTemporaryDir folder;
        QTemporaryDir cache;
        ConvertTwx2UseCase useCase{
            std::make_shared<Twx2Converter>(Logger("conv"),
                                            [] {
                                                return std::make_unique<StoredFileReadingConverter>(
                                                    PresentationConverter::create(std::make_unique<Host>()));
                                            }),
            std::make_shared<FileService>(Logger("files")), Logger("convert")};
        waitForTask(useCase.init(20));
        waitForTask(useCase.updateSaveFolderPath(folder.path()));
        const QByteArray page = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});
        EXPECT_FALSE(waitForTask(useCase.addSlide(storedFile(cache, page, "143000.twx2"))));
        EXPECT_FALSE(waitForTask(useCase.addSlide(storedFile(cache, "not a zip", "143009.twx2"))));
        EXPECT_EQ(useCase.slideNum(), 1);
    }
    Logger::setSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("143009.twx2 left out: Not a readable ZIP archive", 0), 0u) << errors[0];
}

// With the real converter, received as the receive run does: a lecture of 20 files of six pages
// of handwriting (30,000 points a file) passes the 500,000 points that one presentation may hold.
// It is written as two presentations that hold every page, in the order received.
TEST(ConvertTwx2UseCase, ALectureLargerThanOnePresentationIsWrittenWhole)
{
    struct Built {
        std::vector<int> slides; // of each presentation written
    };
    class Host : public PptxgenjsScriptHostIF {
    public:
        explicit Host(Built& built) : _built(built) {}
        QCoro::Task<> init() override { co_return; }
        QCoro::Task<QByteArray> convert(PresentationBinaryData model) override
        {
            _built.slides.push_back(static_cast<int>(model.json.count(QStringLiteral("\"objects\""))));
            co_return "PPTX";
        }

    private:
        Built& _built;
    };
    const std::string stroke =
        R"~(<polyline stroke-linecap="round" stroke-linejoin="round" transform="matrix(1,0,0,1,0,0)" points=")~" +
        testfiles::repeated("1,2 3,4 ", 500) + "\"/>";
    testfiles::Entries pages;
    for (int page = 1; page <= 6; ++page)
        pages.push_back({"page_" + std::to_string(page) + ".svg", testfiles::svgPage(testfiles::repeated(stroke, 5))});
    const QByteArray file = testfiles::makeZip(pages);

    Built built;
    QTemporaryDir folder;
    QTemporaryDir cache;
    ConvertTwx2UseCase useCase{
        std::make_shared<Twx2Converter>(Logger("conv"),
                                        [&] {
                                            return std::make_unique<StoredFileReadingConverter>(
                                                PresentationConverter::create(std::make_unique<Host>(built)));
                                        }),
        std::make_shared<FileService>(Logger("files")), Logger("convert")};
    waitForTask(useCase.init(20));
    waitForTask(useCase.updateSaveFolderPath(folder.path()));
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("1400%1.twx2").arg(i, 2, 10, QChar('0'));
        if (waitForTask(useCase.addSlide(storedFile(cache, file, name))))
            waitForTask(useCase.outputPptx());
    }
    waitForTask(useCase.outputPptx());
    EXPECT_EQ(built.slides, (std::vector<int>{16 * 6, 4 * 6}));
    EXPECT_EQ(QDir(folder.path()).entryList({"*.pptx"}, QDir::Files).size(), 2);
    EXPECT_EQ(useCase.slideNum(), 0);
}

TEST(ConvertTwx2UseCase, HandsEachFileToTheConverterWithItsName)
{
    Fixture f;
    f.add(2);
    EXPECT_EQ(f.converter->names, (QStringList{"f1.twx2", "f2.twx2"}));
}

TEST(ConvertTwx2UseCase, AFolderChangeWritesThePendingPagesIntoThePreviousFolder)
{
    Fixture f;
    QTemporaryDir next;
    f.add(3);
    EXPECT_FALSE(waitForTask(f.useCase.updateSaveFolderPath(f.folder.path())));
    EXPECT_TRUE(f.presentations(f.folder.path()).isEmpty());
    EXPECT_TRUE(waitForTask(f.useCase.updateSaveFolderPath(next.path())));
    EXPECT_EQ(f.presentations(f.folder.path()), QStringList{"140009.pptx"});
    f.add(1);
    waitForTask(f.useCase.outputPptx());
    EXPECT_EQ(f.presentations(next.path()), QStringList{"140009.pptx"});
}

TEST(ConvertTwx2UseCase, InitStartsEmptyAndReportsAConverterThatCannotBeMade)
{
    Fixture f;
    f.add(5);
    waitForTask(f.useCase.init(20));
    EXPECT_EQ(f.useCase.slideNum(), 0);
    EXPECT_TRUE(f.converter->pending.isEmpty());
    f.converter->failInit = true;
    try {
        waitForTask(f.useCase.init(20));
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to init PresentationConverter: no converter");
    }
}

} // namespace convert_twx2_usecase_test

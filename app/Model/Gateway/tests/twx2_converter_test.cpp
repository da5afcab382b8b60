// The wrapper over the converter library, with the generator replaced by a recording fake, and
// over the application's converter, which runs in its worker program.
#include "Model/Gateway/twx2_converter.h"
#include "process_read_bytes.h"
#include "test_twx2_files.h"
#include "testing/stored_file_reading_converter.h"
#include "twx_conv/presentation_converter.h"
#include "twx_conv/twx2_convert.h"
#include "wait_for_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace twx2_converter_test {

// A stored whiteboard file of these bytes, under its name in the folder; its path.
QString storedFile(const QTemporaryDir& folder, const QByteArray& bytes, const QString& name)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return file.fileName();
}

struct HostState {
    int inits = 0;
    std::vector<QString> jsons;
};

class RecordingHost : public PptxgenjsScriptHostIF {
public:
    explicit RecordingHost(HostState& state) : _state(state) {}
    QCoro::Task<> init() override
    {
        ++_state.inits;
        co_return;
    }
    QCoro::Task<QByteArray> convert(PresentationBinaryData model) override
    {
        _state.jsons.push_back(model.json);
        co_return "PPTX";
    }

private:
    HostState& _state;
};

// Which converter (by the order they were made, from 1) was handed which file.
struct Handed {
    int converter;
    QString filename;
    friend bool operator==(const Handed&, const Handed&) = default;
};

class RecordingConverter : public PresentationConverterIF {
public:
    RecordingConverter(int index, std::vector<Handed>& handed, std::unique_ptr<PresentationConverterIF> converter)
        : _index(index), _handed(handed), _converter(std::move(converter))
    {
    }
    QCoro::Task<PresentationResult> init(PresentationParam param) override { return _converter->init(param); }
    QCoro::Task<PresentationResult> parseTwx2FileFromBytes(PresentationParam param) override
    {
        _handed.push_back({_index, param.filename.value_or(QString())});
        return _converter->parseTwx2FileFromBytes(param);
    }
    QCoro::Task<PresentationResult> convert(PresentationParam param) override { return _converter->convert(param); }

private:
    const int _index;
    std::vector<Handed>& _handed;
    std::unique_ptr<PresentationConverterIF> _converter;
};

struct Fixture {
    HostState host;
    int made = 0;
    bool failCreation = false;
    std::vector<Handed> handed;
    Twx2Converter converter{Logger("conv"), [this] {
                                if (failCreation)
                                    throw std::runtime_error("no engine");
                                ++made;
                                return std::make_unique<RecordingConverter>(
                                    made, handed,
                                    std::make_unique<StoredFileReadingConverter>(
                                        PresentationConverter::create(std::make_unique<RecordingHost>(host))));
                            }};
    QTemporaryDir cache;
    const QString page =
        storedFile(cache, testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}}), "page.twx2");
    const QString notAZip = storedFile(cache, "not a zip", "not_a_zip.twx2");
};

int slideCount(const QString& json)
{
    return static_cast<int>(json.count(QStringLiteral("\"objects\"")));
}

TEST(Twx2Converter, CollectsFilesUntilTheNextInitWhichStartsEmpty)
{
    Fixture f;
    f.converter.init(20);
    waitForTask(f.converter.addSlide(f.page, ""));
    waitForTask(f.converter.addSlide(f.page, ""));
    EXPECT_EQ(waitForTask(f.converter.convertToPptx()).pptx, "PPTX");
    f.converter.init(20);
    waitForTask(f.converter.convertToPptx());
    EXPECT_EQ(f.made, 2);
    EXPECT_EQ(f.host.inits, 2);
    ASSERT_EQ(f.host.jsons.size(), 2u);
    EXPECT_GT(slideCount(f.host.jsons[0]), slideCount(f.host.jsons[1]));
    EXPECT_TRUE(f.host.jsons[1].contains(QStringLiteral("\"slides\":[]")));
}

// The converter's answers reach the use case as one typed answer: a file in, the last file the
// bound lets in, a file past it (full), and a file the converter refuses (left out, named).
TEST(Twx2Converter, TheConvertersAnswersComeTyped)
{
    Fixture f;
    f.converter.init(2);
    using Kind = Twx2Added::Kind;
    const struct {
        QString path;
        Kind kind;
        const char* reason;
    } files[] = {
        {f.page, Kind::added, ""},
        {f.notAZip, Kind::leftOut, "b.twx2 left out: Not a readable ZIP archive"},
        {f.page, Kind::last, ""},
        {f.page, Kind::full, "d.twx2 starts the next presentation: the presentation holds 2 files"},
    };
    char name = 'a';
    for (const auto& file : files) {
        const QString filename = QStringLiteral("%1.twx2").arg(QChar(name++));
        SCOPED_TRACE(filename.toStdString());
        const Twx2Added added = waitForTask(f.converter.addSlide(file.path, filename));
        EXPECT_EQ(added.kind, file.kind);
        EXPECT_EQ(added.reason.rfind(file.reason, 0), 0u) << added.reason;
    }
}

// The next presentation's converter is made as the first file comes, and taken at the next init;
// one that cannot be made costs the file nothing.
TEST(Twx2Converter, TheNextPresentationsConverterStartsWithTheFirstFileAndIsTakenAtInit)
{
    Fixture f;
    f.converter.init(20);
    EXPECT_EQ(f.made, 1);
    waitForTask(f.converter.addSlide(f.page, ""));
    waitForTask(f.converter.addSlide(f.page, ""));
    EXPECT_EQ(f.made, 2);
    waitForTask(f.converter.convertToPptx());
    EXPECT_EQ(f.host.inits, 2);
    f.converter.init(20);
    EXPECT_EQ(f.made, 2);
    waitForTask(f.converter.addSlide(f.page, ""));
    EXPECT_EQ(f.made, 3);
    EXPECT_EQ(waitForTask(f.converter.convertToPptx()).pptx, "PPTX");
    ASSERT_EQ(f.host.jsons.size(), 2u);
    EXPECT_EQ(slideCount(f.host.jsons[1]), 1);
    // Told another bound, the next presentation is not the one made for the former, nor later.
    f.converter.init(5);
    EXPECT_EQ(f.made, 4);
    waitForTask(f.converter.addSlide(f.page, ""));
    EXPECT_EQ(f.made, 5);
    f.converter.init(5);
    EXPECT_EQ(f.made, 5);
}

// A file that does not fit is read into the next presentation's converter at once, while the
// presentation before it is written, and answered from there when it comes first after init; the
// converter after it starts then. Another file coming first, or another bound, leaves the
// converter that read it unused.
TEST(Twx2Converter, AFileThatDoesNotFitIsReadIntoTheNextConverterAtOnce)
{
    using Kind = Twx2Added::Kind;
    for (const QString first : {"b.twx2", "c.twx2", "another bound"}) {
        SCOPED_TRACE(first.toStdString());
        Fixture f;
        const QString twoPages = storedFile(f.cache,
                                            testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())},
                                                                {"page_2.svg", testfiles::svgPage(testfiles::rect())}}),
                                            "two_pages.twx2");
        f.converter.init(1);
        EXPECT_EQ(waitForTask(f.converter.addSlide(f.page, "a.twx2")).kind, Kind::last);
        EXPECT_EQ(waitForTask(f.converter.addSlide(twoPages, "b.twx2")).kind, Kind::full);
        EXPECT_EQ(f.handed, (std::vector<Handed>{{1, "a.twx2"}, {1, "b.twx2"}, {2, "b.twx2"}}));
        EXPECT_EQ(f.made, 3) << "the converter after it starts as the next takes its first file";
        waitForTask(f.converter.convertToPptx());

        f.converter.init(first == "another bound" ? 2 : 1);
        const QString path = first == "c.twx2" ? f.page : twoPages;
        const QString name = first == "c.twx2" ? "c.twx2" : "b.twx2";
        EXPECT_EQ(waitForTask(f.converter.addSlide(path, name)).kind,
                  first == "another bound" ? Kind::added : Kind::last);
        const Handed handedAgain = f.handed.back();
        if (first == "b.twx2") {
            EXPECT_EQ(f.handed.size(), 3u) << "read a second time";
        } else {
            EXPECT_EQ(f.handed.size(), 4u);
            EXPECT_EQ(handedAgain.filename, name);
            EXPECT_NE(handedAgain.converter, 2) << "the converter holding the file read ahead was used";
        }
        waitForTask(f.converter.convertToPptx());
        ASSERT_EQ(f.host.jsons.size(), 2u);
        EXPECT_EQ(slideCount(f.host.jsons[1]), first == "c.twx2" ? 1 : 2);
    }
}

TEST(Twx2Converter, AFileBeforeInitFailsAndAFailedCreationKeepsTheConverter)
{
    Fixture f;
    EXPECT_THROW(waitForTask(f.converter.addSlide(f.page, "")), std::logic_error);
    f.converter.init(20);
    f.failCreation = true;
    EXPECT_EQ(waitForTask(f.converter.addSlide(f.page, "")).kind, Twx2Added::Kind::added);
    EXPECT_THROW(f.converter.init(20), std::runtime_error);
    waitForTask(f.converter.convertToPptx());
    ASSERT_EQ(f.host.jsons.size(), 1u);
    EXPECT_FALSE(f.host.jsons[0].contains(QStringLiteral("\"slides\":[]")));
}

// A file that the converter refuses is named as it was stored; without a name, by its place.
TEST(Twx2Converter, ARefusedFileIsNamedAsStored)
{
    Fixture f;
    f.converter.init(20);
    const struct {
        QString filename;
        std::string named;
    } cases[] = {{"143009.twx2", "143009.twx2"}, {"", "File 2 of the presentation"}};
    for (const auto& file : cases) {
        const Twx2Added added = waitForTask(f.converter.addSlide(f.notAZip, file.filename));
        EXPECT_EQ(added.kind, Twx2Added::Kind::leftOut);
        EXPECT_EQ(added.reason.rfind(file.named + " left out: Not a readable ZIP archive", 0), 0u) << added.reason;
    }
}

// Points the application's converter at the built assets and the worker program beside them.
class BuiltAssets {
public:
    BuiltAssets() { qputenv("ZT_ASSET_DIR", ZT_TEST_ASSET_DIR); }
    ~BuiltAssets()
    {
        if (_previous.isNull())
            qunsetenv("ZT_ASSET_DIR");
        else
            qputenv("ZT_ASSET_DIR", _previous);
    }

private:
    const QByteArray _previous = qgetenv("ZT_ASSET_DIR");
};

// The application's converter runs in its worker program: a file it cannot read, or one past its
// 64 MiB, is refused by the name it was stored under, and the others are written. A stored file
// of 900 MiB (sparse: it takes no disk) is refused by its size, none of it read.
TEST(Twx2Converter, TheApplicationsConverterWritesThroughItsWorker)
{
    const BuiltAssets assets;
    QTemporaryDir cache;
    const QString page =
        storedFile(cache, testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}}), "120000.twx2");
    const QString broken = storedFile(cache, "not a zip", "120100.twx2");
    const QString large = storedFile(cache, "PK", "120300.twx2");
    ASSERT_TRUE(QFile::resize(large, 900LL * 1024 * 1024));
    Twx2Converter converter(Logger("conv"), &Twx2Convert::createPresentationConverter);
    converter.init(20);
    const struct {
        QString path;
        const char* name;
        const char* refusal; // empty: added
    } files[] = {
        {page, "120000.twx2", ""},
        {broken, "120100.twx2", "120100.twx2 left out: Not a readable ZIP archive"},
        {page, "120200.twx2", ""},
        {large, "120300.twx2", "120300.twx2 left out: the file is larger than 64 MiB"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const qint64 readBefore = processReadBytes();
        const Twx2Added added = waitForTask(converter.addSlide(file.path, file.name));
        const qint64 read = processReadBytes() - readBefore;
        const std::string refusal = file.refusal;
        EXPECT_EQ(added.kind, refusal.empty() ? Twx2Added::Kind::added : Twx2Added::Kind::leftOut);
        EXPECT_EQ(added.reason.rfind(refusal, 0), 0u) << added.reason;
        // What else the process reads meanwhile (its worker's pipe, the system's files) is small.
        EXPECT_LT(read, 4 * 1024 * 1024);
    }
    const auto entries = testfiles::readZip(waitForTask(converter.convertToPptx()).pptx);
    EXPECT_TRUE(entries.contains("ppt/slides/slide2.xml"));
    EXPECT_FALSE(entries.contains("ppt/slides/slide3.xml"));
}

// The real converter starts its worker program, which loads the scripts. Going (or being
// replaced) meanwhile ends the worker at once: nothing is left waiting for an event loop that
// may never run again (the sanitizer build's leak check sees what is left).
TEST(Twx2Converter, GoingWhileTheLibraryLoadsEndsTheLoadingAndFreesTheEngines)
{
    const BuiltAssets assets;
    std::vector<std::string> errors;
    Logger::setSink([&](Logger::Level level, std::string_view, std::string_view message) {
        if (level == Logger::Level::error)
            errors.emplace_back(message);
    });
    {
        Twx2Converter converter(Logger("conv"), &Twx2Convert::createPresentationConverter);
        converter.init(20);
        converter.init(20);
    }
    Logger::setSink({});
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace twx2_converter_test

// The wrapper over the converter library, with the generator replaced by a recording fake, and
// over the application's converter, which runs in its worker program.
#include "Model/Gateway/twx2_converter.h"
#include "test_twx2_files.h"
#include "twx_conv/presentation_converter.h"
#include "twx_conv/twx2_convert.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace twx2_converter_test {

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

struct Fixture {
    HostState host;
    int made = 0;
    bool failCreation = false;
    Twx2Converter converter{Logger("conv"), [this] {
                                if (failCreation)
                                    throw std::runtime_error("no engine");
                                ++made;
                                return PresentationConverter::create(std::make_unique<RecordingHost>(host));
                            }};
    const QByteArray page = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});
};

int slideCount(const QString& json)
{
    return static_cast<int>(json.count(QStringLiteral("\"objects\"")));
}

TEST(Twx2Converter, CollectsFilesUntilTheNextInitWhichStartsEmpty)
{
    Fixture f;
    f.converter.init();
    waitForTask(f.converter.addSlide(f.page, ""));
    waitForTask(f.converter.addSlide(f.page, ""));
    EXPECT_EQ(waitForTask(f.converter.convertToPptx()), "PPTX");
    f.converter.init();
    waitForTask(f.converter.convertToPptx());
    EXPECT_EQ(f.made, 2);
    EXPECT_EQ(f.host.inits, 2);
    ASSERT_EQ(f.host.jsons.size(), 2u);
    EXPECT_GT(slideCount(f.host.jsons[0]), slideCount(f.host.jsons[1]));
    EXPECT_TRUE(f.host.jsons[1].contains(QStringLiteral("\"slides\":[]")));
}

TEST(Twx2Converter, AnUnreadableFileFailsAndAFailedCreationKeepsTheConverter)
{
    Fixture f;
    EXPECT_THROW(waitForTask(f.converter.addSlide(f.page, "")), std::logic_error);
    f.converter.init();
    EXPECT_THROW(waitForTask(f.converter.addSlide("not a zip", "")), std::exception);
    waitForTask(f.converter.addSlide(f.page, ""));
    f.failCreation = true;
    EXPECT_THROW(f.converter.init(), std::runtime_error);
    waitForTask(f.converter.convertToPptx());
    ASSERT_EQ(f.host.jsons.size(), 1u);
    EXPECT_FALSE(f.host.jsons[0].contains(QStringLiteral("\"slides\":[]")));
}

// A file that the converter refuses is named as it was stored; without a name, by its place.
TEST(Twx2Converter, ARefusedFileIsNamedAsStored)
{
    Fixture f;
    f.converter.init();
    const struct {
        QString filename;
        std::string named;
    } cases[] = {{"143009.twx2", "143009.twx2"}, {"", "File 2 of the presentation"}};
    for (const auto& file : cases) {
        try {
            waitForTask(f.converter.addSlide("not a zip", file.filename));
            ADD_FAILURE() << "no exception for " << file.named;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(file.named + " left out: Not a readable ZIP archive", 0), 0u)
                << e.what();
        }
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

// The application's converter runs in its worker program: a file it cannot read is refused by
// the name it was stored under, and the others are written.
TEST(Twx2Converter, TheApplicationsConverterWritesThroughItsWorker)
{
    const BuiltAssets assets;
    Twx2Converter converter(Logger("conv"), &Twx2Convert::createPresentationConverter);
    converter.init();
    const QByteArray page = testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});
    waitForTask(converter.addSlide(page, "120000.twx2"));
    try {
        waitForTask(converter.addSlide("not a zip", "120100.twx2"));
        ADD_FAILURE() << "a broken file was accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("120100.twx2 left out: Not a readable ZIP archive", 0), 0u) << e.what();
    }
    waitForTask(converter.addSlide(page, "120200.twx2"));
    const auto entries = testfiles::readZip(waitForTask(converter.convertToPptx()));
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
        converter.init();
        converter.init();
    }
    Logger::setSink({});
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace twx2_converter_test

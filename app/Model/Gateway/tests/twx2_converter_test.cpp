// The wrapper over the converter library, with the generator replaced by a recording fake.
#include "Model/Gateway/twx2_converter.h"
#include "test_twx2_files.h"
#include "twx_conv/presentation_converter.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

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

int slideCount(const QString& json) { return static_cast<int>(json.count(QStringLiteral("\"objects\""))); }

TEST(Twx2Converter, CollectsFilesUntilTheNextInitWhichStartsEmpty)
{
    Fixture f;
    f.converter.init();
    waitForTask(f.converter.addSlide(f.page));
    waitForTask(f.converter.addSlide(f.page));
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
    EXPECT_THROW(waitForTask(f.converter.addSlide(f.page)), std::logic_error);
    f.converter.init();
    EXPECT_THROW(waitForTask(f.converter.addSlide("not a zip")), std::exception);
    waitForTask(f.converter.addSlide(f.page));
    f.failCreation = true;
    EXPECT_THROW(f.converter.init(), std::runtime_error);
    waitForTask(f.converter.convertToPptx());
    ASSERT_EQ(f.host.jsons.size(), 1u);
    EXPECT_FALSE(f.host.jsons[0].contains(QStringLiteral("\"slides\":[]")));
}

} // namespace

// Pages heavy with pictures cost in proportion to their elements, pages and distinct pictures:
// counted in pictures encoded, pictures handed to the generator and media parts written.
#include "presentation/pptxgenjs_library.h"
#include "presentation/slide_builder.h"

#include "common/tests/log_capture.h"
#include "test_twx2_files.h"
#include "twx_conv/twx2_convert.h"
#include "wait_for_task.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zip.h>

#include <set>

namespace {

std::vector<QByteArray> mediaParts(const std::map<std::string, QByteArray>& entries)
{
    std::vector<QByteArray> media;
    for (const auto& [name, content] : entries) {
        if (name.starts_with("ppt/media/") && !name.ends_with("/"))
            media.push_back(content);
    }
    return media;
}

std::string image(const std::string& id, const std::string& position = R"(x="10" y="20")")
{
    return R"~(<image id=")~" + id + R"~(" )~" + position +
           R"~( width="32" height="32" xlink:href="a.png" transform="matrix(1,0,0,1,0,0)"/>)~";
}

class PictureHeavyPagesTest : public ::testing::Test {
protected:
    PictureHeavyPagesTest()
    {
        // Records of every element would only slow the suite down.
        QLoggingCategory::setFilterRules(QStringLiteral("Twx2Convert.Verbose=false\nTwx2Convert.Debug=false"));
    }
    ~PictureHeavyPagesTest() override { QLoggingCategory::setFilterRules({}); }

    void parse(const QByteArray& file)
    {
        waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
    }
    std::map<std::string, QByteArray> convert()
    {
        return testfiles::readZip(waitForTask(converter->convert(PresentationParam::convert())).presentationData);
    }

    LogCapture quiet;
    static std::unique_ptr<PresentationConverter> withTheBuiltScripts()
    {
        qputenv("ZT_ASSET_DIR", TWX_CONV_TEST_ASSET_DIR);
        return Twx2Convert::createPresentationConverter();
    }

    std::unique_ptr<PresentationConverter> converter = withTheBuiltScripts();
    const QByteArray picture = testfiles::pngPicture(32, 32);
};

TEST_F(PictureHeavyPagesTest, TenThousandReferencesToOnePictureAreOneMediaPart)
{
    constexpr int kImages = 10'000;
    std::string children;
    for (int i = 0; i < kImages; ++i)
        children += image("i" + std::to_string(i));
    parse(testfiles::makeZip({{"page_1.svg", testfiles::svgPage(children)}, {"a.png", picture}}));

    PictureUris pictures;
    const auto presentation = SlideBuilder::toPresentation(converter->containers(), pictures);
    EXPECT_EQ(pictures.made(), 1u);
    std::set<const void*> shared;
    for (const auto& object : presentation.slides.at(0).objects)
        shared.insert(std::get<PptxgenjsObjectImage>(object).data.identity());
    EXPECT_EQ(shared.size(), 1u);
    EXPECT_EQ(PptxgenjsLibrary::toGeneratorInput(presentation).binaryData.size(), 1);

    const auto entries = convert();
    ASSERT_EQ(mediaParts(entries), std::vector<QByteArray>{picture});
    const QString slide = QString::fromUtf8(entries.at("ppt/slides/slide1.xml"));
    EXPECT_EQ(slide.count("<p:pic>"), kImages);
    const QString rels = QString::fromUtf8(entries.at("ppt/slides/_rels/slide1.xml.rels"));
    EXPECT_EQ(rels.count("/relationships/image\""), 1) << rels.left(2000).toStdString();
}

TEST_F(PictureHeavyPagesTest, BackgroundsOfManyPagesAreCutAndWrittenOncePerPicture)
{
    // Two files of 250 pages, each page's background cut from its file's picture at the file's offset.
    constexpr int kFiles = 2;
    constexpr int kPages = 250;
    std::vector<QByteArray> pictureOfFile;
    for (int file = 0; file < kFiles; ++file) {
        testfiles::Entries entries;
        for (int page = 1; page <= kPages; ++page) {
            entries.push_back(
                {"page_" + std::to_string(page) + ".svg",
                 testfiles::svgPage(image("background", "x=\"-" + std::to_string(4 + file) + "\" y=\"-2\"") +
                                        image("photo"),
                                    "16pt", "8pt")});
        }
        pictureOfFile.push_back(testfiles::pngPicture(40 + file, 30));
        entries.push_back({"a.png", pictureOfFile.back()});
        parse(testfiles::makeZip(entries));
    }

    PictureUris pictures;
    const auto presentation = SlideBuilder::toPresentation(converter->containers(), pictures);
    // Per file: the background cut once, the photo encoded once.
    EXPECT_EQ(pictures.made(), 2u * kFiles);
    std::set<const void*> backgrounds;
    for (const auto& slide : presentation.slides)
        backgrounds.insert(slide.background->identity());
    EXPECT_EQ(backgrounds.size(), static_cast<size_t>(kFiles));

    const auto entries = convert();
    EXPECT_EQ(mediaParts(entries).size(), 2u * kFiles);
    for (int slide : {1, kPages, kPages + 1, kFiles * kPages}) {
        const std::string rels = "ppt/slides/_rels/slide" + std::to_string(slide) + ".xml.rels";
        ASSERT_TRUE(entries.count(rels)) << rels;
        // Every target the slide names is a part of the presentation.
        static const QRegularExpression target(R"~(Target="\.\./media/([^"]+)")~");
        for (auto match = target.globalMatch(QString::fromUtf8(entries.at(rels))); match.hasNext();) {
            const std::string media = "ppt/media/" + match.next().captured(1).toStdString();
            EXPECT_TRUE(entries.count(media)) << rels << " names " << media;
        }
    }
}

TEST_F(PictureHeavyPagesTest, EqualPicturesOfDifferentFilesAreOnePart)
{
    for (int file = 0; file < 3; ++file)
        parse(testfiles::makeZip({{"page_1.svg", testfiles::svgPage(image("photo"))}, {"a.png", picture}}));
    PictureUris pictures;
    const auto presentation = SlideBuilder::toPresentation(converter->containers(), pictures);
    EXPECT_EQ(PptxgenjsLibrary::toGeneratorInput(presentation).binaryData.size(), 1);
    EXPECT_EQ(mediaParts(convert()), std::vector<QByteArray>{picture});
}

} // namespace

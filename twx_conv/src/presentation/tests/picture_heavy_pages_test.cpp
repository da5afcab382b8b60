// Pages heavy with pictures cost in proportion to their elements, pages and distinct pictures:
// counted in pictures decoded and encoded, pictures handed to the generator and media parts
// written; every presentation written keeps its package structure.
#include "presentation/picture_checks.h"
#include "presentation/picture_cuts.h"
#include "presentation/pptxgenjs_library.h"
#include "presentation/slide_builder.h"

#include "common/tests/log_capture.h"
#include "common/tests/log_rules.h"
#include "pptx_structure.h"
#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "presentation/pptxgenjs_script_host_factory.h"
#include "twx_conv/presentation_converter.h"
#include "wait_for_task.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <set>

namespace picture_heavy_pages_test {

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

// Awaits the task and tells how it ended.
QCoro::Task<> watch(QCoro::Task<PresentationResult> task, bool& ended, std::exception_ptr& error)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    ended = true;
}

class PictureHeavyPagesTest : public ::testing::Test {
protected:
    void parse(const QByteArray& file)
    {
        waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
    }
    // The presentation's entries; its structure is checked on the way.
    std::map<std::string, QByteArray> convert()
    {
        auto entries =
            testfiles::readZip(waitForTask(converter->convert(PresentationParam::convert())).presentationData);
        EXPECT_EQ(testfiles::pptxStructureFaults(entries), std::vector<std::string>{});
        return entries;
    }
    // Every decode of a picture, to check it or to cut it.
    std::size_t decodes() const { return converter->pictureChecks().decoded() + converter->pictureCuts().decodes(); }

    // Records of every element would only slow the suite down.
    const LogRules fewerRecords{QStringLiteral("Twx2Convert.Verbose=false\nTwx2Convert.Debug=false")};
    LogCapture quiet;
    static std::unique_ptr<PresentationConverter> withTheBuiltScripts()
    {
        qputenv("ZT_ASSET_DIR", TWX_CONV_TEST_ASSET_DIR);
        return PresentationConverter::create(createPptxgenjsScriptHost());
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
    EXPECT_EQ(decodes(), 1u);
    EXPECT_EQ(converter->pictureCuts().encodes(), 0u);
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

    // Per file: its picture decoded once, to cut it and to check it, and its cut encoded once.
    EXPECT_EQ(decodes(), static_cast<size_t>(kFiles));
    EXPECT_EQ(converter->pictureCuts().encodes(), static_cast<size_t>(kFiles));
    PictureUris pictures;
    const auto presentation = SlideBuilder::toPresentation(converter->containers(), pictures);
    std::set<const void*> backgrounds;
    for (const auto& slide : presentation.slides)
        backgrounds.insert(slide.background->identity());
    EXPECT_EQ(backgrounds.size(), static_cast<size_t>(kFiles));

    const auto entries = convert();
    // The cut and the photo of each file; nothing cut again to write them.
    EXPECT_EQ(mediaParts(entries).size(), 2u * kFiles);
    EXPECT_EQ(converter->pictureCuts().encodes(), static_cast<size_t>(kFiles));
    EXPECT_EQ(decodes(), static_cast<size_t>(kFiles));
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
    EXPECT_EQ(decodes(), 1u);
}

// A background cut at a different place on each page: each place cut once, by its whole
// pixels (-1.1 and -1.9 are one place), from one decode of the picture, also when the slides
// are written again as a whole model; a second file cut at the same places adds no cut.
TEST_F(PictureHeavyPagesTest, BackgroundCutAtADifferentPlaceOnEachPageDecodesItsPictureOnce)
{
    constexpr int kPlaces = 30;
    const QByteArray big = testfiles::pngPicture(300, 200);
    const auto file = [&](int pagesPerPlace) {
        testfiles::Entries entries;
        int page = 0;
        for (int place = 0; place < kPlaces; ++place) {
            for (int i = 0; i < pagesPerPlace; ++i) {
                const std::string x = "-" + std::to_string(place * 5 + 1) + (i ? ".9" : ".1");
                entries.push_back(
                    {"page_" + std::to_string(++page) + ".svg",
                     testfiles::svgPage(image("background", "x=\"" + x + "\" y=\"-3\""), "64pt", "48pt")});
            }
        }
        entries.push_back({"a.png", big});
        return testfiles::makeZip(entries);
    };
    parse(file(2));
    EXPECT_EQ(decodes(), 1u);
    EXPECT_EQ(converter->pictureCuts().encodes(), static_cast<size_t>(kPlaces));
    parse(file(1));
    EXPECT_EQ(converter->pictureCuts().encodes(), static_cast<size_t>(kPlaces));

    EXPECT_EQ(mediaParts(convert()).size(), static_cast<size_t>(kPlaces));
    // The second conversion writes the whole model.
    const auto media = mediaParts(convert());
    ASSERT_EQ(media.size(), static_cast<size_t>(kPlaces));
    // The cut at the second place: 64 x 48 pixels from x 6, y 3.
    const bool found = std::any_of(media.begin(), media.end(), [](const QByteArray& part) {
        const QImage cut = QImage::fromData(part);
        return cut.size() == QSize(64, 48) && qRed(cut.pixel(0, 0)) == 6 && qGreen(cut.pixel(0, 0)) == 3;
    });
    EXPECT_TRUE(found);
    // The whole model, written by the second conversion, cut nothing again.
    EXPECT_EQ(converter->pictureCuts().encodes(), static_cast<size_t>(kPlaces));
    EXPECT_EQ(decodes(), 1u);
}

// Files whose backgrounds are cut from two pictures in turn, A, B, A, each at a new place: each
// picture is decoded once in the presentation, to cut it and to check it.
TEST_F(PictureHeavyPagesTest, PicturesCutInTurnByLaterFilesAreDecodedOnce)
{
    const QByteArray a = testfiles::pngPicture(300, 200);
    const QByteArray b = testfiles::pngPicture(301, 200);
    int place = 0;
    for (const QByteArray* picture : {&a, &b, &a}) {
        ++place;
        parse(testfiles::makeZip(
            {{"page_1.svg",
              testfiles::svgPage(image("background", "x=\"-" + std::to_string(place) + "\" y=\"-3\""), "64pt", "48pt")},
             {"a.png", *picture}}));
    }
    EXPECT_EQ(mediaParts(convert()).size(), 3u);
    EXPECT_EQ(decodes(), 2u);
    EXPECT_EQ(converter->pictureCuts().encodes(), 3u);
}

// Going, the converter does not wait for the picture checks still queued: a conversion waiting
// for them ends as the converter goes, with its closed error.
TEST_F(PictureHeavyPagesTest, GoingEndsAConversionWaitingForQueuedChecks)
{
    // Many pictures slow to decode, each its own by a chunk the decoder never sees.
    const QByteArray png = testfiles::flatPng(2000, 2000, Qt::white);
    testfiles::Entries entries{{"page_1.svg", testfiles::svgPage(image("photo"))}, {"a.png", picture}};
    for (int i = 0; i < 64; ++i) {
        const QByteArray data = "n" + QByteArray::number(i);
        const QByteArray typed = "zzZz" + data;
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size()));
        const QByteArray chunk =
            QByteArray(3, '\0') + char(data.size()) + typed +
            QByteArray::fromHex(QByteArray::number(static_cast<quint32>(crc), 16).rightJustified(8, '0'));
        entries.push_back({"p" + std::to_string(i) + ".png", png.left(33) + chunk + png.mid(33)});
    }
    parse(testfiles::makeZip(entries));

    bool ended = false;
    std::exception_ptr error;
    auto watching = watch(converter->convert(PresentationParam::convert()), ended, error);
    converter.reset();
    ASSERT_TRUE(ended);
    EXPECT_THROW(std::rethrow_exception(error), ConverterClosedError);
}

// A file of `count` pictures, each shown on its first page: pictures of equal bytes are checked
// once, so each is kept apart by a byte past its end, which the decoder never reads.
testfiles::Entries shownPictures(int count, const QByteArray& picture, const std::string& prefix = "p")
{
    testfiles::Entries entries;
    std::string children;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i) + ".png";
        children += testfiles::imageElement(name, name, 10 + i, 10, 64, 64);
        entries.push_back({name, picture + prefix.front() + QByteArray::number(i)});
    }
    entries.insert(entries.begin(), {"page_1.svg", testfiles::svgPage(children, "1920pt", "1080pt")});
    return entries;
}

// What a file makes the worker decode is charged before any decode runs, at what each step costs
// on the dearest pixels of its kind: a file past its work is refused by name having cost a look
// at its headers, and the file after it is read and written. Kinds that their pixels alone would
// let pass are refused for their rows (one pixel wide), for the width a check scales (one row a
// million wide), or for the encodes of their cut-outs, charged alike whether they are cut from a
// flat picture or from one as dear to encode as noise.
TEST_F(PictureHeavyPagesTest, AFilePastItsDecodingWorkIsRefusedBeforeItsPicturesDecode)
{
    // Pages on screen backgrounds of their own, and a photo of 2 Mpx: what a small real file holds.
    const auto realFile = [](int pages) {
        testfiles::Entries entries = shownPictures(1, testfiles::kindPng(1600, 1250, 8, 2));
        for (int page = 2; page <= pages + 1; ++page) {
            const std::string name = "screen" + std::to_string(page) + ".png";
            entries.push_back({"page_" + std::to_string(page) + ".svg",
                               testfiles::svgPage(testfiles::imageElement("background", name, 0, 0, 1920, 1080),
                                                  "1920pt", "1080pt")});
            entries.push_back({name, testfiles::kindPng(1920, 1080, 8, 2) + QByteArray::number(page)});
        }
        return entries;
    };
    // A larger file may decode more, for its bytes: here KiB that do not compress.
    const auto padded = [](testfiles::Entries entries, int kib) {
        entries.push_back({"notes.bin", testfiles::noiseBytes(kib * 1024)});
        return entries;
    };
    // Each page a screen cut from a 1930 x 1090 RGB background, at a place of its own.
    const auto cutFile = [&padded](int pages, testfiles::PngContent content, bool padding) {
        testfiles::Entries entries;
        for (int page = 1; page <= pages; ++page) {
            entries.push_back(
                {"page_" + std::to_string(page) + ".svg",
                 testfiles::svgPage(testfiles::imageElement("background", "bg.png", -page, -page, 1930, 1090), "1920pt",
                                    "1080pt")});
        }
        entries.push_back({"bg.png", testfiles::kindPng(1930, 1090, 8, 2, false, content)});
        return padding ? padded(entries, 100) : entries;
    };
    const QByteArray tall = testfiles::kindPng(1, 1'000'000, 1, 0);
    const QByteArray wide = testfiles::kindPng(1'000'000, 1, 8, 6);
    const struct {
        const char* name;
        testfiles::Entries entries;
        const char* refusedAt; // nothing: the file is kept
    } cases[] = {
        {"four pages on screen backgrounds and a photo", realFile(4), nullptr},
        {"six pages on screen backgrounds and a photo", realFile(6), "screen6.png"},
        {"a flat 4096 x 4096 picture in a few KB", shownPictures(1, testfiles::kindPng(4096, 4096, 8, 6)), "p0.png"},
        {"three 1 x 1,000,000 pictures of 1 bit", shownPictures(3, tall), nullptr},
        {"four of them", shownPictures(4, tall), "p3.png"},
        {"four of them in a file of 160 KB", padded(shownPictures(4, tall), 160), nullptr},
        {"a 1,000,000 x 1 picture", shownPictures(1, wide), nullptr},
        {"two of them", shownPictures(2, wide), "p1.png"},
        {"an interlaced 4096 x 4096 picture", shownPictures(1, testfiles::kindPng(4096, 4096, 8, 6, true)), "p0.png"},
        {"a screen cut from a flat picture", cutFile(1, testfiles::PngContent::zeros, false), "page_1.svg"},
        {"the same in a file of 100 KB", cutFile(1, testfiles::PngContent::zeros, true), nullptr},
        {"a screen cut from a picture of repeated random rows in a file of 100 KB",
         cutFile(1, testfiles::PngContent::repeated, true), nullptr},
        {"two screens cut from a flat picture in a file of 100 KB", cutFile(2, testfiles::PngContent::zeros, true),
         "page_2.svg"},
        {"two screens cut from a picture of repeated random rows in a file of 100 KB",
         cutFile(2, testfiles::PngContent::repeated, true), "page_2.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        converter = withTheBuiltScripts();
        try {
            waitForTask(converter->parseTwx2FileFromBytes(
                PresentationParam::parseFromBytes(testfiles::makeZip(c.entries), "a.twx2")));
            EXPECT_FALSE(c.refusedAt) << "a.twx2 was kept";
        } catch (const Twx2Exception& e) {
            const std::string message = e.what();
            const std::string refused = std::string("a.twx2 left out: ") + (c.refusedAt ? c.refusedAt : "?") +
                                        ": the file's pictures to decode ";
            EXPECT_EQ(message.substr(0, refused.size()), refused);
            EXPECT_TRUE(message.ends_with(" units of work")) << message;
            EXPECT_EQ(decodes(), 0u);
        }
        // The next file is read, its pictures checked, and the presentation written with it.
        parse(testfiles::makeZip(
            {{"page_1.svg", testfiles::svgPage(image("photo"), "1920pt", "1080pt")}, {"a.png", picture}}));
        EXPECT_EQ(converter->containers().size(), c.refusedAt ? 1u : 2u);
        const auto pages = std::count_if(c.entries.begin(), c.entries.end(),
                                         [](const auto& entry) { return entry.first.starts_with("page_"); });
        const auto entries = convert();
        const auto slides = std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.first.starts_with("ppt/slides/slide") && entry.first.ends_with(".xml");
        });
        EXPECT_EQ(slides, c.refusedAt ? 1 : pages + 1);
    }
}

// A picture is charged its check once per presentation: a later file showing it again is charged
// only for what it adds.
TEST_F(PictureHeavyPagesTest, APictureCheckedForAnEarlierFileCostsALaterOneNothing)
{
    const QByteArray tall = testfiles::kindPng(1, 1'000'000, 1, 0);
    parse(testfiles::makeZip(shownPictures(3, tall)));
    // The same three pictures and one more: four would pass the file's work.
    parse(testfiles::makeZip(shownPictures(4, tall)));
    EXPECT_EQ(converter->containers().size(), 2u);
}

} // namespace picture_heavy_pages_test

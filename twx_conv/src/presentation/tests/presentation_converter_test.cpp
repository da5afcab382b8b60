#include "twx_conv/presentation_converter.h"

#include "common/json_text.h"
#include "common/tests/log_capture.h"
#include "common/tests/log_rules.h"
#include "presentation/picture_cuts.h"
#include "presentation/pptxgenjs_library.h"
#include "test_twx2_files.h"
#include "twx2/twx2_container.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <future>
#include <new>
#include <functional>

namespace {

using testfiles::makeZip;
using testfiles::svgPage;

// Records what reaches the generator and answers or fails as told.
struct FakeScriptHostState {
    int initCalls = 0;
    std::vector<QString> jsons;
    std::vector<QList<QByteArray>> binaryData;
    std::function<void()> initFailure;
    std::function<void()> convertFailure;
    QByteArray answer = "PPTX";
    // Takes slides ahead, as the real host does.
    bool stages = false;
    std::vector<PresentationBinaryData> stagedParts;
    // stagedParts' size at each drop of the slides added.
    std::vector<std::size_t> drops;
    int writes = 0;
    std::function<void()> onWrite; // as a write starts
    std::function<void()> writeFailure;
    std::function<void()> addFailure;
};

class FakeScriptHost : public PptxgenjsScriptHostIF {
public:
    explicit FakeScriptHost(FakeScriptHostState& state) : _state(state) {}

    // Both suspend before they answer, as the engine's thread makes the real host do.
    QCoro::Task<> init() override
    {
        ++_state.initCalls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (_state.initFailure)
            _state.initFailure();
        co_return;
    }

    QCoro::Task<QByteArray> convert(PresentationBinaryData model) override
    {
        _state.jsons.push_back(model.json);
        _state.binaryData.push_back(model.binaryData);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (_state.convertFailure)
            _state.convertFailure();
        co_return _state.answer;
    }

    bool addSlides(PresentationBinaryData slides) override
    {
        if (_state.addFailure)
            _state.addFailure();
        if (_state.stages)
            _state.stagedParts.push_back(std::move(slides));
        return _state.stages;
    }

    void dropAddedSlides() override { _state.drops.push_back(_state.stagedParts.size()); }

    QCoro::Task<QByteArray> writeAddedSlides() override
    {
        ++_state.writes;
        if (_state.onWrite)
            _state.onWrite();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (_state.writeFailure)
            _state.writeFailure();
        co_return "STAGED";
    }

private:
    FakeScriptHostState& _state;
};

class PresentationConverterTest : public ::testing::Test {
protected:
    PresentationResult parse(const QByteArray& bytes)
    {
        return waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes)));
    }
    PresentationResult convert() { return waitForTask(converter->convert(PresentationParam::convert())); }

    LogCapture log;
    FakeScriptHostState host;
    std::unique_ptr<PresentationConverter> converter =
        PresentationConverter::create(std::make_unique<FakeScriptHost>(host));
};

const std::string kRect = testfiles::rect();
// A 4 x 4 picture, p.png, on the page.
const std::string kPhoto =
    R"~(<image id="photo" x="1" y="1" width="4" height="4" xlink:href="p.png" transform="matrix(1,0,0,1,0,0)"/>)~";

TEST_F(PresentationConverterTest, CreationLogsTheLibrary)
{
    EXPECT_TRUE(log.contains("Twx2Convert.Info", R"~({"message":"Set conversion library. (PptxgenjsLibrary)"})~"));
}

TEST_F(PresentationConverterTest, ParsedFilesReachTheGeneratorAsOneCompactJsonWithItsBytes)
{
    const auto first = parse(makeZip({{"page_2.svg", svgPage(kRect)}, {"page_1.svg", svgPage(kRect + "<g/>")}}));
    EXPECT_EQ(first.skipElems, (std::map<std::string, std::vector<std::string>>{{"page_1.svg", {"<g/>"}}}));
    EXPECT_TRUE(first.presentationData.isEmpty());
    parse(makeZip({{"page_1.svg", svgPage("")}}));

    const auto result = convert();
    EXPECT_EQ(result, PresentationResult::convert("PPTX"));
    ASSERT_EQ(host.jsons.size(), 1u);
    const auto expected = PptxgenjsLibrary::toGeneratorInput(PptxgenjsLibrary::toPresentation(converter->containers()));
    EXPECT_EQ(host.jsons.front(), expected.json);
    EXPECT_EQ(host.binaryData.front(), expected.binaryData);
    EXPECT_EQ(PptxgenjsLibrary::toPresentation(converter->containers()).slides.size(), 3u);

    // The containers stay: a second conversion sends them again.
    convert();
    EXPECT_EQ(host.jsons.back(), host.jsons.front());
}

TEST_F(PresentationConverterTest, FileWithoutPagesAddsNothing)
{
    try {
        parse(makeZip({{"notes.txt", "no pages"}, {"a.png", testfiles::pngPicture(2, 2)}}));
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "File 1 of the presentation left out: The file holds no page.");
    }
    EXPECT_TRUE(converter->containers().empty());
}

// One presentation's files share one budget. A file past what the files before it left of a
// bound starts the next presentation: it is refused as full, named as stored (by its place when
// it comes without a name), and charges nothing, so a file of all that is left still fits and the
// presentation holds the files before it and that one, with no slides staged for the refused
// file. A page of 10,000 polygons of 13 points fits the slides' bound; two do not.
TEST_F(PresentationConverterTest, AFilePastWhatThePresentationHasLeftStartsTheNext)
{
    const auto pages = [](std::vector<std::string> children) {
        testfiles::Entries entries;
        for (std::size_t page = 0; page < children.size(); ++page)
            entries.push_back({"page_" + std::to_string(page + 1) + ".svg", svgPage(children[page])});
        return entries;
    };
    const auto same = [](int count, const std::string& children) {
        return std::vector<std::string>(static_cast<std::size_t>(count), children);
    };
    const auto withEntries = [&](const std::string& name, int count, const QByteArray& bytes) {
        testfiles::Entries entries = pages({kRect});
        for (int i = 0; i < count; ++i)
            entries.push_back({std::to_string(i) + name, bytes});
        return makeZip(entries);
    };
    const auto polylines = [](int count) {
        return testfiles::repeated(
            R"~(<polyline stroke-linecap="round" stroke-linejoin="round" transform="matrix(1,0,0,1,0,0)" points=")~" +
                testfiles::repeated("1,2 ", 10'000) + "\"/>",
            static_cast<std::size_t>(count));
    };
    const std::string polygon = R"~(<polygon points=")~" + testfiles::repeated("1,1 3,1 2,2 ", 4) +
                                R"~(1,1" fill="rgb(10%, 50%, 90%)" transform="matrix(1,0,0,1,0,0)"/>)~";
    const QByteArray tiny = testfiles::pngPicture(1, 1);
    const std::string left = testfiles::repeated("<g/>", 7'000);
    constexpr int kMiB = 1024 * 1024;
    struct Case {
        std::string bound;
        // Each fits alone, not both.
        std::function<QByteArray()> first, second;
        // What the first leaves of the bound, where the second is charged some of it before it is
        // refused.
        std::function<QByteArray()> rest;
        std::size_t firstPages, restPages; // kept
    };
    const Case cases[] = {
        {"1000 pages", [&] { return makeZip(pages(same(600, ""))); }, [&] { return makeZip(pages(same(600, ""))); },
         [&] { return makeZip(pages(same(400, ""))); }, 600, 400},
        {"2000 pictures", [&] { return withEntries(".png", 1'200, tiny); },
         [&] { return withEntries(".png", 1'200, tiny); }, [&] { return withEntries(".png", 800, tiny); }, 1, 1},
        // Elements left out count as well; they cost no slide.
        {"41000 elements", [&] { return makeZip(pages(same(3, left))); }, [&] { return makeZip(pages(same(3, left))); },
         [&] {
             return makeZip(pages({left, left, testfiles::repeated("<g/>", 6'000)}));
         },
         3, 3},
        {"500000 points", [&] { return makeZip(pages({polylines(26)})); },
         [&] {
             return makeZip(pages({polylines(1), polylines(25)}));
         },
         [&] { return makeZip(pages({polylines(24)})); }, 1, 1},
        // A page is charged its slides' bytes whole.
        {std::to_string(Twx2Limits::kMaxEngineBytes) + " bytes of slides",
         [&] { return makeZip(pages({testfiles::repeated(polygon, 10'000)})); },
         [&] { return makeZip(pages({testfiles::repeated(polygon, 10'000)})); },
         [&] { return makeZip(pages({kRect})); }, 1, 1},
        {"268435456 bytes uncompressed", [&] { return withEntries(".bin", 1, QByteArray(129 * kMiB, '\0')); },
         [&] { return withEntries(".bin", 1, QByteArray(129 * kMiB, '\0')); },
         [&] {
             const auto page = static_cast<qsizetype>(svgPage(kRect).size());
             return withEntries(".bin", 1, QByteArray(256 * kMiB - 129 * kMiB - 2 * page, '\0'));
         },
         1, 1},
        // Each file its own picture: a picture is charged once however many files hold it.
        {"2147483648 bytes of decoded pictures",
         [&] { return withEntries(".png", 1, testfiles::pngHeaderOnly(20'001, 15'000)); },
         [&] { return withEntries(".png", 1, testfiles::pngHeaderOnly(20'002, 15'000)); },
         [&] { return withEntries(".png", 1, testfiles::pngHeaderOnly(15'000, 15'000)); }, 1, 1},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        FakeScriptHostState staging;
        staging.stages = true;
        auto made = PresentationConverter::create(std::make_unique<FakeScriptHost>(staging));
        const auto parseNamed = [&](const QByteArray& bytes, const QString& name) {
            return waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes, name)));
        };
        parseNamed(c.first(), "a.twx2");
        const PresentationResult full = parseNamed(c.second(), "b.twx2");
        EXPECT_EQ(full.answer, FileAnswer::full);
        EXPECT_EQ(full.fullReason,
                  "b.twx2 starts the next presentation: the files of the presentation hold more than " + c.bound);
        EXPECT_NO_THROW(parseNamed(c.rest(), "c.twx2"));
        const std::vector<std::size_t> kept = {c.firstPages, c.restPages};
        std::vector<std::size_t> held;
        for (const Twx2Container& file : made->containers())
            held.push_back(file.pages.size());
        EXPECT_EQ(held, kept);
        EXPECT_EQ(staging.stagedParts.size(), 2u);
        EXPECT_EQ(waitForTask(made->convert(PresentationParam::convert())).presentationData, QByteArray("STAGED"));
    }
    // Named by its place among the files handed over when it comes without a name.
    parse(cases[1].first());
    EXPECT_EQ(parse(cases[1].second()).fullReason, "File 2 of the presentation starts the next presentation: the "
                                                   "files of the presentation hold more than 2000 pictures");
}

// A first file past a bound alone fits no presentation: it is refused as any other file.
TEST_F(PresentationConverterTest, AFirstFilePastABoundAloneIsRefusedAsAnyOther)
{
    testfiles::Entries entries{{"page_1.svg", svgPage(kRect)}};
    for (std::size_t i = 0; i <= Twx2Limits::kMaxPictures; ++i)
        entries.push_back({std::to_string(i) + ".png", testfiles::pngPicture(1, 1)});
    LogCapture quiet;
    try {
        waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(makeZip(entries), "a.twx2")));
        ADD_FAILURE() << "a.twx2 was accepted";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "a.twx2 left out: 2000.png: the files of the presentation hold more than 2000 pictures");
    }
    EXPECT_TRUE(quiet.contains("Twx2Convert.Error", R"("data":{"file":"a.twx2"})"));
    EXPECT_TRUE(converter->containers().empty());
}

// What writing holds of the slides, the shown pictures and the cut-outs is one sum with one
// bound, each kind weighed by what it costs at writing; each kind alone fits its own bound. A
// lone file past the sum is refused by name; a second file past what the first left of it starts
// the next presentation, and a lighter one still fits beside the first.
TEST_F(PresentationConverterTest, WhatWritingHoldsOfEveryKindSharesOneBound)
{
    using namespace Twx2Limits;
    constexpr std::uint64_t kSum = kMaxHeldAtWritingBytes;
    // A picture of `bytes`: padding past its end, which the decoder never reads, is shown too.
    const auto picture = [](std::uint64_t bytes) {
        const QByteArray png = testfiles::pngPicture(1, 1);
        return png + QByteArray(static_cast<qsizetype>(bytes) - png.size(), '\0');
    };
    const auto shownBytes = [](std::uint64_t held) { return held * 100 / kHeldPercentOfShownPictureBytes; };
    // One page of 9,998 filled triangles, charged about half the sum, and the sum's other half in
    // shown pictures; each image element is charged as a slide's element too, which the lighter
    // files leave room for.
    const std::string triangles = testfiles::repeated(
        R"~(<polygon points="1,1 3,1 2,2" fill="rgb(10%, 50%, 90%)" transform="matrix(1,0,0,1,0,0)"/>)~", 9'998);
    const std::uint64_t slides = pageEngineBytes(9'998, 9'998, 3 * 9'998);
    constexpr std::uint64_t kRoom = 4 * pageEngineBytes(1, 0, 0);
    const auto file = [&](bool withSlides, std::uint64_t shown, bool cut) {
        std::string children = withSlides ? triangles : "";
        testfiles::Entries entries;
        if (shown > 0) {
            children += testfiles::imageElement("photo", "p.png", 10, 10, 640, 480);
            entries.push_back({"p.png", picture(shown)});
        }
        if (cut) {
            children += testfiles::imageElement("background", "bg.png", -1, -1, 1921, 1081);
            entries.push_back({"bg.png", testfiles::flatPng(1921, 1081, Qt::darkCyan)});
            // Bytes enough for the cut-out's check, decode and encode.
            entries.push_back({"notes.bin", testfiles::noiseBytes(128 * 1024)});
        }
        entries.insert(entries.begin(), {"page_1.svg", svgPage(children, "1920pt", "1080pt")});
        return makeZip(entries);
    };
    static_assert(pageEngineBytes(9'998, 9'998, 3 * 9'998) < kSum / 2 + kSum / 20);
    const std::uint64_t cutHeld = heldAtWritingOfCutPixels(1920 * 1080);
    struct Case {
        std::string name;
        std::function<QByteArray()> first, second, rest;
    };
    const Case cases[] = {
        {"slides, then shown pictures", [&] { return file(true, 0, false); },
         [&] { return file(false, shownBytes(kSum - slides) + 1, false); },
         [&] { return file(false, shownBytes(kSum - slides - kRoom), false); }},
        {"shown pictures, then slides", [&] { return file(false, shownBytes(kSum - slides) + 1, false); },
         [&] { return file(true, 0, false); }, [&] { return file(false, shownBytes(slides - kRoom), false); }},
        {"shown pictures, then a cut-out", [&] { return file(false, shownBytes(kSum - cutHeld / 2), false); },
         [&] { return file(false, 0, true); }, [&] { return file(false, 1024, false); }},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScriptHostState staging;
        staging.stages = true;
        auto made = PresentationConverter::create(std::make_unique<FakeScriptHost>(staging));
        const auto parseNamed = [&](const QByteArray& bytes, const QString& name) {
            return waitForTask(made->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes, name)));
        };
        EXPECT_EQ(parseNamed(c.first(), "a.twx2").answer, FileAnswer::added);
        const PresentationResult full = parseNamed(c.second(), "b.twx2");
        EXPECT_EQ(full.answer, FileAnswer::full);
        EXPECT_EQ(full.fullReason,
                  "b.twx2 starts the next presentation: the files of the presentation hold more than " +
                      std::to_string(kSum) + " bytes held at writing");
        EXPECT_EQ(parseNamed(c.rest(), "c.twx2").answer, FileAnswer::added);
        EXPECT_EQ(made->containers().size(), 2u);
        // Alone, the file that did not fit starts a presentation of its own.
        auto next = PresentationConverter::create(std::make_unique<FakeScriptHost>(staging));
        EXPECT_EQ(
            waitForTask(next->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(c.second(), "b.twx2"))).answer,
            FileAnswer::added);
    }
    // Both halves in one file: refused by name, naming the page that passed the sum.
    try {
        waitForTask(converter->parseTwx2FileFromBytes(
            PresentationParam::parseFromBytes(file(true, shownBytes(kSum - slides) + 1, false), "a.twx2")));
        ADD_FAILURE() << "a.twx2 was accepted";
    } catch (const Twx2Exception& e) {
        EXPECT_EQ(std::string(e.what()), "a.twx2 left out: page_1.svg: the files of the presentation hold more than " +
                                             std::to_string(kSum) + " bytes held at writing");
    }
    EXPECT_TRUE(converter->containers().empty());
}

// Whether a picture decodes is known when the presentation is made: one that does not is left
// out with its elements, also when it would have been a background to cut.
TEST_F(PresentationConverterTest, PicturesThatDoNotDecodeAreLeftOutOfThePresentation)
{
    QByteArray truncated = testfiles::pngPicture(64, 64);
    truncated.chop(truncated.size() / 2);
    const auto image = [](const std::string& id, const std::string& href) {
        return R"~(<image id=")~" + id + R"~(" x="-2" y="-2" width="10" height="10" xlink:href=")~" + href +
               R"~(" transform="matrix(1,0,0,1,0,0)"/>)~";
    };
    LogCapture quiet;
    parse(makeZip({{"page_1.svg", svgPage(image("background", "cut.png") + image("photo", "ok.png") + kRect)},
                   {"cut.png", truncated},
                   {"ok.png", testfiles::pngPicture(4, 4)}}));
    EXPECT_EQ(convert().presentationData, QByteArray("PPTX"));
    ASSERT_EQ(host.jsons.size(), 1u);
    EXPECT_NE(host.jsons.front().indexOf(R"("background":null)"), -1) << host.jsons.front().toStdString();
    EXPECT_EQ(host.jsons.front().count(R"("type":"image")"), 1);
    EXPECT_EQ(host.binaryData.front().size(), 1);
    EXPECT_TRUE(quiet.contains("Twx2Convert.Warn", R"~("filename":"cut.png")~"));
    EXPECT_EQ(converter->containers().front().getSkipList().at("page_1.svg").size(), 1u);
}

TEST_F(PresentationConverterTest, EmptyPresentationIsStillGenerated)
{
    convert();
    ASSERT_EQ(host.jsons.size(), 1u);
    EXPECT_EQ(host.jsons.front(),
              R"({"slides":[],"options":{"title":"","subject":"","author":"","revision":"","company":""}})");
}

TEST_F(PresentationConverterTest, FirstFileWithPagesSetsThePageSizeOfLaterFiles)
{
    parse(makeZip({{"page_1.svg", svgPage("", "960pt", "540pt")}}));
    try {
        parse(makeZip({{"page_1.svg", svgPage("", "960pt", "720pt")}}));
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(
            e.what(),
            "File 2 of the presentation left out: page_1.svg: page size 960pt x 720pt differs from 960pt x 540pt");
    }
    EXPECT_TRUE(
        log.contains("Twx2Convert.Error",
                     R"({"message":"Failed to parse TWX2 file.","data":{"file":"File 2 of the presentation"}})"));
    EXPECT_EQ(converter->containers().size(), 1u);
    parse(makeZip({{"page_9.svg", svgPage("", "960pt", "540pt")}}));
    EXPECT_EQ(converter->containers().size(), 2u);
    EXPECT_EQ(converter->containers().back().screenHeight, Num(540));
}

TEST_F(PresentationConverterTest, BrokenFilesAreRejectedAndNotKept)
{
    try {
        parse("this is no zip");
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_TRUE(
            std::string(e.what()).starts_with("File 1 of the presentation left out: Not a readable ZIP archive: "))
            << e.what();
    }
    EXPECT_TRUE(log.contains("Twx2Convert.Debug", R"~({"message":"Add TWX2 file from binary.","data":{"size":14}})~"));
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", "\"message\""));
    EXPECT_THROW(parse(makeZip({{"page_1.svg", "<html/>"}})), Twx2Exception);

    // Malformed XML is a rejected file like any other, named with its page.
    try {
        parse(makeZip({{"page_1.svg", "<svg><rect></svg>"}}));
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("File 3 of the presentation left out: page_1.svg: ")) << e.what();
    }
    EXPECT_TRUE(converter->containers().empty());
}

TEST_F(PresentationConverterTest, ElementWithoutFiniteGeometryDoesNotBreakLaterConversions)
{
    const std::string bad = R"~(<rect width="10" height="10" transform="matrix(0,0,0,0,0,0)"/>)~";
    const auto result = parse(makeZip({{"page_1.svg", svgPage(kRect + bad)}}));
    EXPECT_EQ(result.skipElems.at("page_1.svg").size(), 1u);
    EXPECT_NO_THROW(convert());
}

TEST_F(PresentationConverterTest, InitFailureOfTheLibraryBecomesTwx2Exception)
{
    host.initFailure = [] { throw LibraryInitializeException("Failed to load library."); };
    EXPECT_THROW(waitForTask(converter->init(PresentationParam::convert())), Twx2Exception);
    EXPECT_TRUE(log.contains("Twx2Convert.Error", R"({"message":"Failed to open library."})"));
    // Parsing does not need the library.
    EXPECT_NO_THROW(parse(makeZip({{"page_1.svg", svgPage(kRect)}})));

    host.initFailure = [] { throw std::runtime_error("asset missing"); };
    try {
        waitForTask(converter->init(PresentationParam::convert()));
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "Failed to open library: asset missing");
    }

    host.initFailure = nullptr;
    EXPECT_EQ(waitForTask(converter->init(PresentationParam::convert())), PresentationResult::init());
    EXPECT_TRUE(log.contains("Twx2Convert.Debug", "Library initialization done."));
}

// The application starts the library without waiting for it and hands files over meanwhile.
TEST_F(PresentationConverterTest, FilesAreParsedWhileTheLibraryStarts)
{
    auto initializing = converter->init(PresentationParam::convert());
    EXPECT_EQ(host.initCalls, 1);
    EXPECT_FALSE(log.contains("Twx2Convert.Debug", "Library initialization done."));
    parse(makeZip({{"page_1.svg", svgPage(kRect)}}));
    EXPECT_EQ(waitForTask(std::move(initializing)), PresentationResult::init());
    EXPECT_EQ(converter->containers().size(), 1u);
    EXPECT_EQ(convert().presentationData, QByteArray("PPTX"));
}

TEST_F(PresentationConverterTest, ConvertFailuresAreMappedByKind)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        const char* logged;
        const char* message;
    };
    const Case cases[] = {
        {"scripts do not load", [] { throw LibraryInitializeException("Failed to load library."); },
         "Failed to open library.", "Failed to open library: Failed to load library."},
        {"generation fails", [] { throw LibraryProcessException("Failed to generate presentation file."); },
         "Failed to output presentation file.",
         "Failed to output presentation file: Failed to generate presentation file."},
        {"promise rejected", [] { throw std::runtime_error("rejected"); }, "Failed to output presentation file.",
         "Failed to output presentation file: rejected"},
        {"answer not base64", [] { throw std::invalid_argument("not base64"); }, "Failed to output presentation file.",
         "Failed to output presentation file: not base64"},
        {"out of memory", [] { throw std::bad_alloc(); }, "Failed to output presentation file.",
         "Failed to output presentation file: not enough memory (std::bad_alloc)"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        host.convertFailure = c.failure;
        try {
            convert();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Twx2Exception& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_TRUE(capture.contains("Twx2Convert.Error", std::string(R"({"message":")") + c.logged + "\"")) << c.name;
    }
}

// A background of which nothing shows (pages of half a point have no whole pixel) is left out
// as a picture that does not decode is; the files before and after it are written.
TEST_F(PresentationConverterTest, ABackgroundWithAnEmptyCutOutIsLeftOutAndSpoilsNoFile)
{
    const std::string background = R"~(<image id="background" xlink:href="b.png" transform="matrix(1,0,0,1,0,0)"/>)~";
    for (const bool stages : {false, true}) {
        LogCapture quiet;
        converter.reset();
        host = FakeScriptHostState{};
        host.stages = stages;
        converter = PresentationConverter::create(std::make_unique<FakeScriptHost>(host));
        parse(makeZip({{"page_1.svg", svgPage(kRect, "0.5pt", "0.5pt")}}));
        parse(makeZip(
            {{"page_1.svg", svgPage(background + kRect, "0.5pt", "0.5pt")}, {"b.png", testfiles::pngPicture(4, 4)}}));
        parse(makeZip({{"page_1.svg", svgPage(kRect, "0.5pt", "0.5pt")}}));
        EXPECT_EQ(convert().presentationData, QByteArray(stages ? "STAGED" : "PPTX")) << stages;
        if (stages) {
            ASSERT_EQ(host.stagedParts.size(), 3u);
            EXPECT_NE(host.stagedParts[1].json.indexOf(R"("background":null)"), -1);
        } else {
            ASSERT_EQ(host.jsons.size(), 1u);
            EXPECT_EQ(host.jsons.front().count(R"("background":null)"), 3);
        }
        EXPECT_TRUE(quiet.contains("Twx2Convert.Warn", R"("href":"b.png")")) << stages;
    }
}

// A background left out of its page is listed with the page's other elements left out, as the
// file is read; one that shows, cut out or whole, is not. A page whose first background does
// not decode shows its next.
TEST_F(PresentationConverterTest, ABackgroundLeftOutIsListedWithTheFile)
{
    LogCapture quiet;
    const auto background = [](const std::string& href, const std::string& at) {
        return R"~(<image id="background" x=")~" + at + R"~(" y=")~" + at + R"~(" xlink:href=")~" + href +
               R"~(" transform="matrix(1,0,0,1,0,0)"/>)~";
    };
    // Its header reads, its pixels do not.
    const QByteArray headerOnly = testfiles::pngPicture(100, 50).left(40);
    const struct {
        const char* name;
        std::string backgrounds;
        const char* side;
        testfiles::Entries pictures;
        std::vector<std::string> listed;
    } cases[] = {
        {"empty cut-out", background("b.png", "0"), "0.5pt", {{"b.png", testfiles::pngPicture(4, 4)}}, {"b.png"}},
        {"cut-out of pixels that do not decode", background("b.png", "-1"), "20pt", {{"b.png", headerOnly}}, {"b.png"}},
        {"not a picture, listed once", background("b.png", "-1"), "20pt", {{"b.png", "not a picture"}}, {"b.png"}},
        {"cut out", background("b.png", "-1"), "20pt", {{"b.png", testfiles::pngPicture(100, 50)}}, {}},
        {"shown whole", background("b.png", "0"), "20pt", {{"b.png", testfiles::pngPicture(20, 20)}}, {}},
        {"its stand-in's cut-out empty",
         background("x.png", "0") + background("b.png", "0"),
         "0.5pt",
         {{"x.png", headerOnly}, {"b.png", testfiles::pngPicture(4, 4)}},
         {"b.png"}},
        {"its stand-in cut out",
         background("x.png", "0") + background("b.png", "-1"),
         "20pt",
         {{"x.png", headerOnly}, {"b.png", testfiles::pngPicture(100, 50)}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Of a page size of its own.
        converter.reset();
        converter = PresentationConverter::create(std::make_unique<FakeScriptHost>(host));
        testfiles::Entries entries = c.pictures;
        entries.push_back({"page_1.svg", svgPage(c.backgrounds + kRect, c.side, c.side)});
        const PresentationResult read = parse(makeZip(entries));
        std::vector<std::string> listed;
        if (const auto page = read.skipElems.find("page_1.svg"); page != read.skipElems.end()) {
            for (const std::string& element : page->second)
                listed.push_back(element.substr(element.find("xlink:href=\"") + 12, 5));
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_NO_THROW(convert());
    }
}

} // namespace

// Slides go to a host that takes them ahead file by file, as the whole model would hold them: the
// parts together are its slides, with the pictures and points numbered on across the parts, and
// a picture two files share is handed over once.
TEST_F(PresentationConverterTest, SlidesAreHandedOverFileByFileWhileFilesAreRead)
{
    host.stages = true;
    const QByteArray shared = testfiles::pngPicture(4, 4);
    const std::string stroke =
        R"~(<polyline points="1,1 5,5 9,1" stroke="#000000" stroke-linecap="round" stroke-linejoin="round" fill="none" transform="matrix(1,0,0,1,0,0)"/>)~";
    parse(makeZip({{"page_1.svg", svgPage(kPhoto + stroke)}, {"page_2.svg", svgPage(kRect)}, {"p.png", shared}}));
    EXPECT_EQ(host.stagedParts.size(), 1u);
    parse(makeZip({{"page_1.svg", svgPage(stroke + kPhoto)}, {"p.png", shared}}));
    ASSERT_EQ(host.stagedParts.size(), 2u);

    EXPECT_EQ(convert().presentationData, QByteArray("STAGED"));
    EXPECT_EQ(host.writes, 1);
    EXPECT_TRUE(host.jsons.empty());

    const auto whole = PptxgenjsLibrary::toGeneratorInput(PptxgenjsLibrary::toPresentation(converter->containers()));
    const auto wholeJson = nlohmann::ordered_json::parse(whole.json.toStdString());
    nlohmann::ordered_json slides = nlohmann::ordered_json::array();
    QList<QByteArray> bytes;
    for (const auto& part : host.stagedParts) {
        const auto json = nlohmann::ordered_json::parse(part.json.toStdString());
        EXPECT_EQ(json["options"], wholeJson["options"]);
        for (const auto& slide : json["slides"])
            slides.push_back(slide);
        bytes += part.binaryData;
    }
    EXPECT_EQ(slides, wholeJson["slides"]);
    EXPECT_EQ(bytes, whole.binaryData);
    EXPECT_EQ(bytes.count(shared), 1);

    // Staged slides serve the first conversion; the next hands the files over again.
    convert();
    EXPECT_EQ(host.writes, 2);
    EXPECT_TRUE(host.jsons.empty());
    ASSERT_EQ(host.stagedParts.size(), 4u);
    EXPECT_EQ(host.stagedParts[2].json, host.stagedParts[0].json);
    EXPECT_EQ(host.stagedParts[3].json, host.stagedParts[1].json);
}

// The staged slides are written while the last pictures are checked; when a check then leaves
// a picture out, that write is dropped and the files staged again without it.
TEST_F(PresentationConverterTest, StagedSlidesAreWrittenWhileTheLastPicturesAreChecked)
{
    const QByteArray file = makeZip({{"page_1.svg", svgPage(kPhoto + kRect)}, {"p.png", testfiles::pngPicture(4, 4)}});
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the check fails" : "the check passes");
        LogCapture quiet;
        FakeScriptHostState state;
        state.stages = true;
        std::promise<void> writing;
        state.onWrite = [&] {
            if (state.writes == 1)
                writing.set_value();
        };
        std::shared_future<void> written = writing.get_future().share();
        bool sawTheWrite = false;
        PresentationConverter subject(std::make_unique<PptxgenjsLibrary>(std::make_unique<FakeScriptHost>(state)),
                                      [&, written](const Twx2Image&) -> std::optional<std::string> {
                                          sawTheWrite =
                                              written.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
                                          return fails ? std::optional<std::string>("broken") : std::nullopt;
                                      });
        waitForTask(subject.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
        EXPECT_EQ(waitForTask(subject.convert(PresentationParam::convert())).presentationData, QByteArray("STAGED"));
        EXPECT_TRUE(sawTheWrite) << "the write waited for the check";
        EXPECT_EQ(state.writes, fails ? 2 : 1);
        ASSERT_EQ(state.stagedParts.size(), fails ? 2u : 1u);
        EXPECT_EQ(state.stagedParts.back().json.count(R"("type":"image")"), fails ? 0 : 1);
    }
}

// A file whose picture checks take much is answered once they are over, so that what they take
// is charged to it and not to a later file: a slow check holds the answer back, and a picture that
// fails its check is known by then.
QCoro::Task<> parseAndNote(PresentationConverter& subject, QByteArray file, bool& answered)
{
    co_await subject.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file));
    answered = true;
}

TEST_F(PresentationConverterTest, AFileIsAnsweredOnceItsPicturesAreChecked)
{
    // Its check takes 16 MiB.
    const QByteArray file =
        makeZip({{"page_1.svg", svgPage(kPhoto + kRect)}, {"p.png", testfiles::kindPng(2048, 2048, 8, 6, true)}});
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the check fails" : "the check passes");
        LogCapture quiet;
        FakeScriptHostState state;
        state.stages = true;
        std::promise<void> entering;
        std::promise<void> releasing;
        std::shared_future<void> released = releasing.get_future().share();
        std::atomic<bool> checked{false};
        PresentationConverter subject(std::make_unique<PptxgenjsLibrary>(std::make_unique<FakeScriptHost>(state)),
                                      [&, released](const Twx2Image&) -> std::optional<std::string> {
                                          entering.set_value();
                                          released.wait();
                                          checked = true;
                                          return fails ? std::optional<std::string>("broken") : std::nullopt;
                                      });
        bool answered = false;
        auto answering = parseAndNote(subject, file, answered);
        const auto entered = entering.get_future();
        QElapsedTimer waited;
        waited.start();
        while (entered.wait_for(std::chrono::seconds(0)) != std::future_status::ready && waited.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(entered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        // The rest of the file's work has long ended by then.
        waited.restart();
        while (waited.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(answered) << "answered while its picture was still checked";
        releasing.set_value();
        waitForTask(std::move(answering));
        EXPECT_TRUE(checked);

        EXPECT_EQ(waitForTask(subject.convert(PresentationParam::convert())).presentationData, QByteArray("STAGED"));
        EXPECT_EQ(state.writes, fails ? 2 : 1);
        ASSERT_EQ(state.stagedParts.size(), fails ? 2u : 1u);
        EXPECT_EQ(state.stagedParts.back().json.count(R"("type":"image")"), fails ? 0 : 1);
    }
}

// When a staged slide no longer holds (a picture left out) or a file could not be staged, the
// files are staged again at the conversion, as they are then (the slides staged whole are
// written while the pictures are checked, and that write dropped); the whole model is written
// when the engine fails a staged part or a file cannot be staged even then.
TEST_F(PresentationConverterTest, FilesAreStagedAgainOrTheWholeModelWrittenWhenStagedSlidesDoNotHold)
{
    QByteArray truncated = testfiles::pngPicture(64, 64);
    truncated.chop(truncated.size() / 2);
    const std::string image =
        R"~(<image id="photo" x="1" y="1" width="4" height="4" xlink:href="p.png" transform="matrix(1,0,0,1,0,0)"/>)~";
    const struct {
        const char* name;
        QByteArray picture;
        bool failWrite;
        bool stagesSecond;
        bool stagesAtTheConversion;
        bool stagedAgain;
    } cases[] = {
        {"picture left out", truncated, false, true, true, true},
        {"a file not staged while read", testfiles::pngPicture(4, 4), false, false, true, true},
        {"staged part failed in the engine", testfiles::pngPicture(4, 4), true, true, true, false},
        {"a file not staged at all", testfiles::pngPicture(4, 4), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScriptHostState state;
        state.stages = true;
        if (c.failWrite)
            state.writeFailure = [] { throw LibraryProcessException("Failed to generate presentation file. (x)"); };
        LogCapture quiet;
        auto subject = PresentationConverter::create(std::make_unique<FakeScriptHost>(state));
        const auto parseOne = [&](const QByteArray& bytes) {
            waitForTask(subject->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(bytes)));
        };
        parseOne(makeZip({{"page_1.svg", svgPage(image + kRect)}, {"p.png", c.picture}}));
        state.stages = c.stagesSecond;
        parseOne(makeZip({{"page_1.svg", svgPage(kRect)}}));
        state.stages = c.stagesAtTheConversion;
        const std::size_t stagedWhileRead = state.stagedParts.size();

        const QByteArray written = waitForTask(subject->convert(PresentationParam::convert())).presentationData;
        const auto whole = PptxgenjsLibrary::toGeneratorInput(PptxgenjsLibrary::toPresentation(subject->containers()));
        if (c.stagedAgain) {
            EXPECT_EQ(written, QByteArray("STAGED"));
            EXPECT_TRUE(state.jsons.empty());
            EXPECT_EQ(state.writes, c.stagesSecond ? 2 : 1);
            ASSERT_EQ(state.stagedParts.size(), stagedWhileRead + 2);
            EXPECT_EQ(state.drops, (std::vector<std::size_t>{0, stagedWhileRead}));
            nlohmann::ordered_json slides = nlohmann::ordered_json::array();
            for (std::size_t i = stagedWhileRead; i < state.stagedParts.size(); ++i) {
                const auto part = nlohmann::ordered_json::parse(state.stagedParts[i].json.toStdString());
                for (const auto& slide : part["slides"])
                    slides.push_back(slide);
            }
            EXPECT_EQ(slides, nlohmann::ordered_json::parse(whole.json.toStdString())["slides"]);
        } else {
            EXPECT_EQ(written, QByteArray("PPTX"));
            ASSERT_EQ(state.jsons.size(), 1u);
            EXPECT_EQ(state.jsons.front(), whole.json);
            EXPECT_EQ(state.writes, c.failWrite ? 1 : 0);
        }
        EXPECT_EQ(quiet.contains("Twx2Convert.Warn", "Staged slides not written"), c.failWrite);
    }
}

// A converter that goes while the files are staged again at the conversion ends the conversion
// with its closed error, and writes nothing after it.
TEST_F(PresentationConverterTest, GoingWhileFilesAreStagedAgainEndsTheConversion)
{
    parse(makeZip({{"page_1.svg", svgPage(kRect)}}));
    testfiles::Entries pages;
    std::string rects;
    for (int i = 0; i < 100; ++i)
        rects += kRect;
    for (int page = 1; page <= 50; ++page)
        pages.push_back({"page_" + std::to_string(page) + ".svg", svgPage(rects)});
    // Not staged while read: the conversion stages both files again, the second at length.
    parse(makeZip(pages));
    host.stages = true;

    bool ended = false;
    std::exception_ptr error;
    auto watching = [](QCoro::Task<PresentationResult> task, bool& ended, std::exception_ptr& error) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        ended = true;
    }(converter->convert(PresentationParam::convert()), ended, error);
    QElapsedTimer waited;
    waited.start();
    while (host.stagedParts.empty() && !ended && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    ASSERT_EQ(host.stagedParts.size(), 1u) << "the first file staged again, the second being built";
    converter.reset();
    ASSERT_TRUE(ended);
    EXPECT_THROW(std::rethrow_exception(error), ConverterClosedError);
    EXPECT_TRUE(host.jsons.empty()) << "no whole model after the converter went";
    EXPECT_EQ(host.writes, 0);
}

namespace {

// A converter whose work on one file fails as a file that runs out of memory does.
class FailingConverter : public PresentationConverter {
public:
    FailingConverter(FakeScriptHostState& host, std::string failingPage)
        : PresentationConverter(std::make_unique<PptxgenjsLibrary>(std::make_unique<FakeScriptHost>(host))),
          _failingPage(std::move(failingPage))
    {
    }

protected:
    void buildingSlides(const Twx2Container& container) override
    {
        if (container.pages.front().filename == _failingPage)
            throw std::bad_alloc();
    }

private:
    std::string _failingPage;
};

} // namespace

// Whatever ends one file ends it alone: it is refused with its name and why, and the files
// before and after it are written. A host that fails to take a file's slides leaves the file in:
// the whole model is written.
TEST_F(PresentationConverterTest, OneFilesFailureIsThatFilesAlone)
{
    LogCapture quiet;
    host.stages = true;
    FailingConverter subject(host, "page_2.svg");
    const auto parseNamed = [&](int page, const QString& name) {
        const QByteArray file = makeZip({{"page_" + std::to_string(page) + ".svg", svgPage(kRect)}});
        return waitForTask(subject.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file, name)));
    };
    parseNamed(1, "a.twx2");
    try {
        parseNamed(2, "b.twx2");
        FAIL() << "no exception";
    } catch (const Twx2Exception& e) {
        EXPECT_STREQ(e.what(), "b.twx2 left out: not enough memory to read it (std::bad_alloc)");
    }
    EXPECT_TRUE(quiet.contains("Twx2Convert.Error", R"("data":{"file":"b.twx2"})"));
    parseNamed(3, "c.twx2");
    ASSERT_EQ(subject.containers().size(), 2u);
    EXPECT_EQ(subject.containers().back().pages.front().filename, "page_3.svg");
    EXPECT_EQ(host.stagedParts.size(), 2u);
    EXPECT_EQ(waitForTask(subject.convert(PresentationParam::convert())).presentationData, QByteArray("STAGED"));

    FakeScriptHostState refusing;
    refusing.stages = true;
    refusing.addFailure = [] { throw std::bad_alloc(); };
    FailingConverter kept(refusing, "none");
    for (int page = 1; page <= 2; ++page) {
        const QByteArray file = makeZip({{"page_" + std::to_string(page) + ".svg", svgPage(kRect)}});
        EXPECT_NO_THROW(waitForTask(kept.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file))));
    }
    EXPECT_EQ(waitForTask(kept.convert(PresentationParam::convert())).presentationData, QByteArray("PPTX"));
    ASSERT_EQ(refusing.jsons.size(), 1u);
    EXPECT_EQ(refusing.jsons.front().count(R"("type":"rectangle")"), 2);
}

namespace {

// The sanitizers make every step of the caller's thread several times slower.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kLongestGapMs = 400;
#else
constexpr qint64 kLongestGapMs = 100;
#endif

// Milliseconds this thread has waited, runnable, for a core (Linux's scheduler statistics).
qint64 waitedForACoreMs()
{
    std::ifstream stats("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    stats >> running >> waiting;
    return waiting / 1'000'000;
}

} // namespace

// Reading a file, cutting its backgrounds, building its slides and waiting for the picture
// checks run off the caller's thread: its event loop keeps turning (a window repaints, a menu
// answers) while a heavy file is read and converted, staged or as a whole model.
TEST_F(PresentationConverterTest, TheCallersEventLoopKeepsTurningWhileAHeavyFileIsConverted)
{
    // Without the thousands of records a debug build logs per element, as the application's
    // release build: a record logged on this thread would wait for the workers' records.
    const LogRules fewerRecords(QStringLiteral("Twx2Convert.Verbose=false\nTwx2Convert.Debug=false"));
    LogCapture quiet;
    std::string strokes;
    for (int i = 0; i < 50; ++i) {
        std::string points;
        for (int p = 0; p < 20; ++p)
            points += std::to_string(i % 900 + p) + "," + std::to_string(p * 7 % 500) + " ";
        strokes += R"~(<polyline id="stroke)~" + std::to_string(i) + R"~(" points=")~" + points +
                   R"~(" stroke="rgb(10%, 20%, 30%)" stroke-width="3" stroke-linecap="round" )~"
                   R"~(stroke-linejoin="round" fill="none" transform="matrix(1,0,0,1,0,0)"/>)~" +
                   testfiles::rect(R"~(stroke="rgb(1%, 2%, 3%)" fill="rgb(50%, 50%, 50%)")~");
    }
    testfiles::Entries entries;
    for (int page = 1; page <= 40; ++page) {
        entries.push_back(
            {"page_" + std::to_string(page) + ".svg",
             svgPage(R"~(<image id="background" x="-)~" + std::to_string(page * 7) +
                         R"~(" y="-9" width="10" height="10" xlink:href="a.png" transform="matrix(1,0,0,1,0,0)"/>)~" +
                         strokes,
                     "400pt", "300pt")});
    }
    // Small pictures: a few threads busy at once, so that on a loaded machine the gaps measure
    // what the caller's thread does rather than how long it waits for a core.
    entries.push_back({"a.png", testfiles::pngPicture(600, 600)});
    // Checked in the background, still being checked when the conversion starts.
    entries.push_back({"large.png", testfiles::pngPicture(1200, 1200)});
    // Bytes that do not compress, which pay for the encodes of the 40 cut-outs (Twx2Limits::fileDecodeWork).
    entries.push_back({"notes.bin", testfiles::noiseBytes(400 * 1024)});
    const QByteArray file = makeZip(entries);

    // The gap between two ticks, less the time the caller's thread waited for a core: on a
    // loaded machine that wait is the scheduler's, not the converter's. A machine that stalls the
    // whole process now and then gets three tries; work done on this thread fails every one.
    qint64 longestGap = 0;
    qint64 elapsed = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        converter.reset();
        host = FakeScriptHostState{};
        host.stages = true;
        converter = PresentationConverter::create(std::make_unique<FakeScriptHost>(host));
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 lastWaited = 0;
        longestGap = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const qint64 waited = waitedForACoreMs();
            longestGap = std::max(longestGap, now - last - (waited - lastWaited));
            last = now;
            lastWaited = waited;
        });
        clock.start();
        lastWaited = waitedForACoreMs();
        timer.start();
        parse(file);
        EXPECT_EQ(convert().presentationData, QByteArray("STAGED"));
        // A host that no longer takes slides has the whole model built and written.
        host.stages = false;
        EXPECT_EQ(convert().presentationData, QByteArray("PPTX"));
        timer.stop();
        elapsed = clock.elapsed();
        EXPECT_EQ(host.stagedParts.size(), 1u);
        EXPECT_EQ(converter->pictureCuts().encodes(), 40u);
        if (longestGap < kLongestGapMs)
            break;
    }
    EXPECT_LT(longestGap, kLongestGapMs) << "ms between two turns of the event loop, over " << elapsed << " ms";
}

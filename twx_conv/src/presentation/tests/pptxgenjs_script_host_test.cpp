/*
 * Runs the PptxGenJS script host on a real JavaScript runtime and checks the archives it writes,
 * the log records it leaves and the errors it raises. Its scripts are copied into a temporary
 * folder, some of them replaced by test scripts. ScriptAssets supplies the reader each host loads
 * from, slideJson and presentationJson build the model text to convert, and captured log records
 * are parsed back from JSON to be counted by logger and message. Later tests stage files with
 * addSlides and write them with writeAddedSlides. Each result is compared part by part with what
 * one engine writes alone, across slide writers, drops, failures and time limits.
 */
#include "presentation/pptxgenjs_script_host.h"
#include "presentation/pptxgenjs_script_host_slide_writers.h"

#include "presentation/pptxgenjs_library.h"
#include "presentation/tests/coordinate_bytes.h"

#include "twx_conv/exceptions.h"
#include "common/log.h"
#include "common/tests/log_capture.h"
#include "presentation/pptxgenjs_script_host_factory.h"
#include "twx_conv/presentation_converter.h"
#include "twx_conv/twx2_convert.h"
#include "twx2/zip_archive.h"
#include "test_twx2_files.h"

#include <QBuffer>
#include "wait_for_task.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

using namespace std::chrono_literals;

namespace {

using testfiles::slideCount;

// Relative path of the scripts inside an asset folder; a load error names its script by this path.
const QString kScriptFolder = "packages/twx_conv/src/presentation/js/";

// The four scripts in a folder of their own; any of them may be replaced by a test's text.
class ScriptAssets {
public:
    // Each script key is copied from the test asset folder to the same relative path in the
    // temporary folder. A key whose last path segment equals replacedName gets the replacement
    // text instead of the real script.
    explicit ScriptAssets(const QString& replacedName = {}, const QString& replacement = {})
    {
        QDir().mkpath(_folder.filePath(kScriptFolder));
        for (const QString& key : PptxgenjsScriptHost::kScriptKeys) {
            const QString name = key.section('/', -1);
            QFile target(_folder.filePath(key));
            EXPECT_TRUE(target.open(QIODevice::WriteOnly));
            if (name == replacedName) {
                target.write(replacement.toUtf8());
            } else {
                QFile source(QString(TWX_CONV_TEST_ASSET_DIR) + "/" + key);
                EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << key.toStdString();
                target.write(source.readAll());
            }
        }
        // The reader is made only after every file is written. _reader is declared after _folder,
        // so it is destroyed first, while the folder still exists.
        _reader = std::make_unique<TextAssetReader>(_folder.path());
    }
    TextAssetReader& reader() { return *_reader; }

private:
    QTemporaryDir _folder;
    std::unique_ptr<TextAssetReader> _reader;
};

// A captured record with its JSON parsed in member order, so dump() can be compared as text.
struct LogRecord {
    std::string logger;
    nlohmann::ordered_json json;
};

std::vector<LogRecord> parsed(const LogCapture& log)
{
    std::vector<LogRecord> records;
    for (const auto& record : log.records)
        records.push_back({record.logger, nlohmann::ordered_json::parse(record.json)});
    return records;
}

// Counts records with both this logger and exactly this message. The whole log is parsed again on
// each call.
int count(const LogCapture& log, const std::string& logger, const std::string& message)
{
    int n = 0;
    for (const auto& record : parsed(log))
        n += record.logger == logger && record.json["message"] == message;
    return n;
}

// The first record with this message under any logger, or nullopt.
std::optional<LogRecord> find(const LogCapture& log, const std::string& message)
{
    for (const auto& record : parsed(log)) {
        if (record.json["message"] == message)
            return record;
    }
    return std::nullopt;
}

// Fills an ARGB image with one colour and encodes it as PNG. Tests then compare media parts with
// these exact bytes.
QByteArray pngBytes(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataUri(const QByteArray& png)
{
    return "data:image/png;base64," + QString::fromLatin1(png.toBase64());
}

// Line for the script tests: transparency 25 and width 2.0 pt. The slide XML shows these as alpha
// 75000 and w 25400 (2 times 12700 EMU per point).
const char* kLine =
    R"({"beginArrowType":"none","color":"ff0080","dashType":"solid","endArrowType":"none","transparency":25,"width":2.0,"lineCapType":"rnd","lineJoinType":"round"})";

// Width and height are written with four decimals, so 26.6667 stays as given. An empty background
// becomes JSON null; any other is quoted. The last two values are filled in one arg call, so a
// percent sign and digit inside the objects text is not taken as another placeholder.
QString slideJson(double width, double height, const QString& background, const QString& objects)
{
    return QString(R"({"width":%1,"height":%2,"background":%3,"objects":[%4]})")
        .arg(width, 0, 'f', 4)
        .arg(height, 0, 'f', 4)
        .arg(background.isEmpty() ? "null" : "\"" + background + "\"", objects);
}

// The title goes in as given, without escaping, so a test can put JSON escapes into it.
QString presentationJson(const QStringList& slides, const QString& title = "")
{
    return QString(R"({"slides":[%1],"options":{"title":"%2","subject":"","author":"","revision":"","company":""}})")
        .arg(slides.join(','), title);
}

class PptxgenjsScriptHostTest : public ::testing::Test {
protected:
    // Each test reads the records captured during its own run.
    LogCapture log;
};

} // namespace

TEST_F(PptxgenjsScriptHostTest, WritesTheModelAsPresentation)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    const QByteArray background = pngBytes(16, 9, Qt::blue);
    const QByteArray picture = pngBytes(3, 2, Qt::red);

    const QString objects =
        QStringList{
            QString(
                R"({"type":"rectangle","x":1.0,"y":2.0,"w":2.0,"h":1.0,"rotate":30.0,"line":%1,"fill":{"color":"00ff00","transparency":50.0,"type":"solid"}})")
                .arg(kLine),
            QString(R"({"type":"oval","x":0.5,"y":0.5,"w":1.0,"h":1.0,"rotate":-90.0,"line":%1,"fill":null})")
                .arg(kLine),
            QString(
                R"({"type":"line","x":1.0,"y":1.0,"w":3.0,"h":1.0,"rotate":0,"line":%1,"fill":null,"flipH":true,"flipV":false})")
                .arg(kLine),
            QString(
                R"({"type":"triangle","x":1.0,"y":1.0,"w":1.0,"h":1.0,"rotate":0,"points":[{"x":0.0,"y":0.0},{"x":1.0,"y":0.0},{"x":0.5,"y":1.0}],"line":%1,"fill":null})")
                .arg(kLine),
            QString(
                R"({"type":"freeform","x":2.0,"y":2.0,"w":1.0,"h":0.5,"rotate":0,"points":[{"x":0.0,"y":0.0},{"x":0.5,"y":0.5},{"x":1.0,"y":0.0}],"line":%1,"fill":null})")
                .arg(kLine),
            QString(R"({"type":"image","x":4.0,"y":3.0,"w":1.5,"h":1.0,"rotate":45.0,"data":"%1","transparency":40.0})")
                .arg(dataUri(picture)),
        }
            .join(',');
    const QString json = presentationJson({slideJson(10.0, 5.625, dataUri(background), objects)}, "Board");

    // convert loads the scripts if needed, runs the generator and returns the archive bytes.
    const auto entries = testfiles::readZip(waitForTask(host.convert(json)));

    ASSERT_EQ(slideCount(entries), 1);
    const QString presentation = QString::fromUtf8(entries.at("ppt/presentation.xml"));
    // 10 in by 5.625 in at 914400 EMU per inch.
    EXPECT_TRUE(presentation.contains(R"(<p:sldSz cx="9144000" cy="5143500")")) << presentation.toStdString();

    const QString slide = QString::fromUtf8(entries.at("ppt/slides/slide1.xml"));
    // Rectangle: offset and extent in EMU (914400 per inch), rotation, colours and transparencies.
    EXPECT_TRUE(
        slide.contains(R"(<a:xfrm rot="1800000"><a:off x="914400" y="1828800"/><a:ext cx="1828800" cy="914400"/>)"))
        << slide.toStdString();
    // Fill transparency 50 leaves 50 % opacity, written as alpha 50000 in thousandths of a
    // percent.
    EXPECT_TRUE(slide.contains(QRegularExpression(R"(<a:srgbClr val="00FF00"><a:alpha val="50000"/>)",
                                                  QRegularExpression::CaseInsensitiveOption)));
    // The 2 pt line is 25400 EMU wide, and transparency 25 gives alpha 75000.
    EXPECT_TRUE(slide.contains(
        QRegularExpression(R"(<a:ln w="25400"><a:solidFill><a:srgbClr val="FF0080"><a:alpha val="75000"/>)",
                           QRegularExpression::CaseInsensitiveOption)));
    // A negative rotation becomes its positive equivalent.
    EXPECT_TRUE(slide.contains(R"(rot="16200000")"));
    // Only the line object sets flipH; flipV false writes no attribute.
    EXPECT_TRUE(slide.contains(R"(flipH="1")"));
    EXPECT_FALSE(slide.contains(R"(flipV="1")"));
    // The closed polygon and the open polyline as custom geometry.
    EXPECT_EQ(slide.count("<a:custGeom>"), 2);
    // Only the triangle closes its path; the freeform stays open.
    EXPECT_EQ(slide.count("<a:close />"), 1);
    // The freeform's middle point, 0.5 in each way, is 457200 EMU.
    EXPECT_TRUE(slide.contains(R"(<a:lnTo><a:pt x="457200" y="457200" /></a:lnTo>)"));
    // The picture: rotated, 40 % transparent, its bytes stored unchanged.
    EXPECT_TRUE(slide.contains(R"(<a:alphaModFix amt="60000"/>)"));
    // 45 degrees at 60000 per degree is 2700000. The offset is 4 in and 3 in; the extent is 1.5 in
    // by 1 in.
    EXPECT_TRUE(slide.contains(QRegularExpression(
        R"(<a:xfrm rot="2700000">\s*<a:off x="3657600" y="2743200"/>\s*<a:ext cx="1371600" cy="914400"/>)")));
    // The background picture.
    EXPECT_TRUE(slide.contains("<p:bg><p:bgPr><a:blipFill")) << slide.toStdString();
    // Each picture's bytes must appear in exactly one media part, unchanged.
    int backgrounds = 0, pictures = 0;
    for (const auto& [name, content] : entries) {
        if (name.rfind("ppt/media/", 0) == 0) {
            backgrounds += content == background;
            pictures += content == picture;
        }
    }
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(pictures, 1);
    // The title option reaches the core properties.
    EXPECT_TRUE(entries.at("docProps/core.xml").contains("<dc:title>Board</dc:title>"));
}

TEST_F(PptxgenjsScriptHostTest, SlideCountFollowsTheModel)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    // Zero slides still gives a presentation part.
    for (int slides : {0, 1, 3}) {
        SCOPED_TRACE(slides);
        QStringList list;
        for (int i = 0; i < slides; ++i)
            list << slideJson(26.6667, 15.0, {}, {});
        const auto entries = testfiles::readZip(waitForTask(host.convert(presentationJson(list))));
        EXPECT_EQ(slideCount(entries), slides);
        EXPECT_TRUE(entries.count("ppt/presentation.xml"));
    }
}

TEST_F(PptxgenjsScriptHostTest, ScriptsLoadOncePerEngine)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    // init loads the scripts, logging one start record, one record per script (four) and one
    // finish record.
    waitForTask(host.init());
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "Start loading scripts."), 1);
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "loaded JavaScript file."), 4);
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "Finish loading the script."), 1);

    // Converts after init do not load again. Each logs one summary record instead, so two calls
    // give two.
    waitForTask(host.convert(presentationJson({})));
    waitForTask(host.convert(presentationJson({})));
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "Start loading scripts."), 1);
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "loaded JavaScipt files."), 2);
    // The model's JSON size is not logged, but the written file's size is.
    EXPECT_TRUE(find(log, "Presentation JSON size: ") == std::nullopt);
    const auto sizes = parsed(log);
    EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](const LogRecord& r) {
        return r.json["message"].get<std::string>().rfind("Presentation file size: ", 0) == 0;
    }));

    // A second engine loads them again.
    PptxgenjsScriptHost other(getRuntime(), assets.reader());
    waitForTask(other.init());
    // Both hosts log into the same capture, so the second host's load raises the start count from
    // one to two.
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "Start loading scripts."), 2);
}

TEST_F(PptxgenjsScriptHostTest, BrokenScriptFailsTheLoadAndLeavesTheChannelUnregistered)
{
    // pptxgen.js is replaced by a syntax error, so the load stops at that script. At that point
    // the log shows two scripts loaded.
    ScriptAssets assets("pptxgen.js", "var PptxGenJS = function ( {");
    PptxgenjsScriptHost host(getRuntime(), assets.reader());

    EXPECT_THROW(waitForTask(host.init()), LibraryInitializeException);
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "loaded JavaScript file."), 2);
    const auto error = find(log, "Runtime threw an error while loading the script.");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->logger, "Twx2Convert.Error");
    EXPECT_TRUE(error->json["data"]["result"].get<std::string>().find("SyntaxError") != std::string::npos);
    // The failed load leaves no jslog handler registered on the runtime.
    EXPECT_FALSE(host.runtime().hasMessageHandler("jslog"));

    // The engine stays usable: the next call starts again from the first script.
    try {
        waitForTask(host.convert(presentationJson({})));
        FAIL() << "no exception";
    } catch (const LibraryInitializeException& e) {
        // The message names the script and the engine's error.
        EXPECT_TRUE(std::string(e.what()).starts_with(
            "Failed to load library. (packages/twx_conv/src/presentation/js/pptxgen.js: SyntaxError"))
            << e.what();
    }
    // The retry inside convert starts again from the first script, so two more records are logged,
    // four in all.
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "loaded JavaScript file."), 4);
}

TEST_F(PptxgenjsScriptHostTest, MissingScriptAssetPassesTheReadersError)
{
    QTemporaryDir empty;
    TextAssetReader reader(empty.path());
    PptxgenjsScriptHost host(getRuntime(), reader);
    // With no script files, the reader's AssetReadException passes through init unchanged.
    EXPECT_THROW(waitForTask(host.init()), AssetReadException);
}

TEST_F(PptxgenjsScriptHostTest, GeneratorFailures)
{
    struct Case {
        const char* name;
        const char* generator;
        // Each case has its own promise limit. The never-settling generator is cut off after 250
        // ms instead of the 5 s the others get.
        std::chrono::milliseconds limit;
    } cases[] = {
        {"throws before its promise", "var Twx2Conv = { generateGiven: function () { throw new Error('broken'); } };",
         5s},
        {"never settles", "var Twx2Conv = { generateGiven: function () { return new Promise(function () {}); } };",
         250ms},
        {"no entry point", "var Twx2Conv = {};", 5s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssets assets("twx_conv.js", c.generator);
        PptxgenjsScriptHost host(getRuntime(), assets.reader(), c.limit);
        try {
            waitForTask(host.convert(presentationJson({})));
            ADD_FAILURE() << "no exception";
        } catch (const LibraryProcessException& e) {
            // All three failures become LibraryProcessException with the same prefix, and each
            // leaves an error record.
            EXPECT_TRUE(std::string(e.what()).starts_with("Failed to generate presentation file. (")) << e.what();
        }
        const auto error = find(log, "Runtime threw an error while process the script.");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->logger, "Twx2Convert.Error");
    }
}

TEST_F(PptxgenjsScriptHostTest, RejectedPromisePassesTheEnginesError)
{
    ScriptAssets assets("twx_conv.js",
                        "var Twx2Conv = { generateGiven: function () { return Promise.reject(new Error('late')); } };");
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    try {
        waitForTask(host.convert(presentationJson({})));
        FAIL() << "no exception";
    } catch (const JavascriptRejectionError& e) {
        // A rejected promise is raised as JavascriptRejectionError, carrying the engine's text for
        // the rejected Error.
        EXPECT_STREQ(e.what(), "Error: late");
    }
}

TEST_F(PptxgenjsScriptHostTest, AnswerIsDecodedWithOrWithoutQuotes)
{
    // The generator answers with the title, so the test sets exactly the text that the host
    // decodes.
    const char* generator =
        R"JS(var Twx2Conv = { generateGiven: function () {
            return Promise.resolve(JSON.parse(__twxPresentationJson).options.title); } };)JS";
    ScriptAssets assets("twx_conv.js", generator);
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    const QByteArray bytes("PK\x03\x04 any bytes");
    const QString base64 = QString::fromLatin1(bytes.toBase64());

    // The answer is base64-decoded into the archive bytes. Quotes around it, written as JSON
    // escapes so the title holds them, are taken off first. A leading quote with no closing one is
    // refused with std::invalid_argument.
    EXPECT_EQ(waitForTask(host.convert(presentationJson({}, base64))), bytes);
    EXPECT_EQ(waitForTask(host.convert(presentationJson({}, "\\\"" + base64 + "\\\""))), bytes);
    EXPECT_THROW(waitForTask(host.convert(presentationJson({}, "\\\"" + base64))), std::invalid_argument);
}

TEST_F(PptxgenjsScriptHostTest, ArchiveWrittenByTheHostIsTakenWithoutBase64)
{
    // twxHost.writeZip lets the host build the archive from named byte entries. Its result is then
    // taken as the archive bytes with no base64 step.
    const char* generator = R"JS(var Twx2Conv = { generateGiven: function () {
        return Promise.resolve(twxHost.writeZip([{ name: 'a.bin', bytes: new Uint8Array([0, 255]).buffer }])); } };)JS";
    ScriptAssets assets("twx_conv.js", generator);
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    const auto entries = testfiles::readZip(waitForTask(host.convert(presentationJson({}))));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("a.bin"), QByteArray("\x00\xff", 2));
}

// JSZip keeps names, folders and their order (a folder before the first file in it, a file given
// again in its first place); the host writes the contents, pictures from its own bytes.
TEST_F(PptxgenjsScriptHostTest, HostWritesTheArchiveThatJSZipWasGiven)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    // The first convert loads the scripts, so JSZip is defined for the script evaluated below.
    waitForTask(host.convert(presentationJson({})));
    JavascriptRuntimeWrapper& runtime = host.runtime();
    const QByteArray png = pngBytes(2, 2, Qt::green);
    // The PNG becomes binary index 0, so the file given as twxbin:0 is written from these bytes.
    waitForTask(runtime.setBinaryData({png}));
    const auto call = waitForTask(runtime.evaluateAsync(R"JS(
        var zip = new JSZip();
        zip.folder('ppt').folder('_rels');
        zip.file('ppt/slides/slide1.xml', 'replaced below');
        zip.file('ppt/slides/slide2.xml', '<p:sld/>');
        zip.folder('ppt').file('media/image-1.png', 'twxbin:0', { base64: true });
        zip.file('bytes.bin', new Uint8Array([1, 2, 3]));
        zip.file('ppt/slides/slide1.xml', '<p:sld>\u00e4</p:sld>');
        zip.generateAsync({ type: 'arraybuffer' });
    )JS"));
    const auto settled = waitForTask(runtime.handlePromise(call, 5s));
    ASSERT_FALSE(settled.isError) << settled.stringResult.toStdString();
    // The settled value is only kResultToken; the archive bytes are fetched separately with
    // takeResult.
    EXPECT_EQ(settled.stringResult, QStringView(kResultToken));

    const auto archive = ZipArchive::decode(waitForTask(runtime.takeResult()));
    std::vector<std::string> names;
    for (const ZipEntry& entry : archive.entries())
        names.push_back(entry.name);
    // Each folder comes before the first file in it. slide1.xml, given twice, keeps its first
    // place with its last content.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ppt/", "ppt/_rels/", "ppt/slides/", "ppt/slides/slide1.xml",
                                        "ppt/slides/slide2.xml", "ppt/media/", "ppt/media/image-1.png", "bytes.bin"}));
    EXPECT_EQ(archive.read(3), "<p:sld>\xC3\xA4</p:sld>");
    EXPECT_EQ(archive.read(4), "<p:sld/>");
    // The media part holds the PNG bytes from setBinaryData, not a decode of the placeholder text.
    EXPECT_EQ(archive.read(6), png);
    EXPECT_EQ(archive.read(7), QByteArray("\x01\x02\x03", 3));
}

TEST_F(PptxgenjsScriptHostTest, ScriptLogMessagesReachTheLogAtTheirLevel)
{
    // Through the jslog channel: one message per known level, one with null data, and one with an
    // unknown level.
    const char* generator = R"JS(
        var Twx2Conv = { generateGiven: function () {
            ['verbose', 'debug', 'info', 'warn', 'error'].forEach(function (level) {
                sendMessage('jslog', JSON.stringify({ level: level, message: 'from ' + level, data: { n: 1 } }));
            });
            sendMessage('jslog', JSON.stringify({ level: 'info', message: 'no data', data: null }));
            sendMessage('jslog', JSON.stringify({ level: 'loud', message: 'unknown level' }));
            return Promise.resolve('');
        } };)JS";
    ScriptAssets assets("twx_conv.js", generator);
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    waitForTask(host.convert(presentationJson({})));
    QCoreApplication::processEvents();

    for (const auto& [level, label] : std::map<std::string, std::string>{
             {"verbose", "Verbose"}, {"debug", "Debug"}, {"info", "Info"}, {"warn", "Warn"}, {"error", "Error"}}) {
        SCOPED_TRACE(level);
        const auto record = find(log, "from " + level);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->logger, "Twx2Convert." + label);
        // The record's JSON keeps message before data.
        EXPECT_EQ(record->json.dump(), R"({"message":"from )" + level + R"(","data":{"n":1}})");
    }
    // Null data leaves the data member out.
    EXPECT_EQ(find(log, "no data")->json.dump(), R"({"message":"no data"})");
    // A message with an unknown level is not logged itself; a single warning reports it instead.
    EXPECT_FALSE(find(log, "unknown level"));
    EXPECT_EQ(count(log, "Twx2Convert.Warn", "Script log message without a known level."), 1);
}

TEST_F(PptxgenjsScriptHostTest, LengthsAndTransparenciesAreWrittenWithinTheFormatsRanges)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    const QString line =
        R"({"beginArrowType":"none","color":"000000","dashType":"solid","endArrowType":"none","transparency":-50.0,"width":1,"lineCapType":"flat","lineJoinType":"miter"})";
    // Transparencies of -50 and 150 lie outside 0 to 100, and the lengths reach far past the
    // slide.
    const QString objects =
        QStringList{
            // PptxGenJS would take 150 and 250.5 as EMU; they are inches.
            QString(
                R"({"type":"rectangle","x":150.0,"y":-250.5,"w":100.0,"h":0.5,"rotate":0,"line":%1,"fill":{"color":"00ff00","transparency":150.0,"type":"solid"}})")
                .arg(line),
            QString(
                R"({"type":"freeform","x":0.0,"y":0.0,"w":120.0,"h":1.0,"rotate":0,"points":[{"x":0.0,"y":0.0},{"x":120.0,"y":1.0}],"line":%1,"fill":null})")
                .arg(line),
        }
            .join(',');
    const auto entries =
        testfiles::readZip(waitForTask(host.convert(presentationJson({slideJson(10.0, 5.625, {}, objects)}))));

    const QString slide = QString::fromUtf8(entries.at("ppt/slides/slide1.xml"));
    // 150 in times 914400 is 137160000 EMU; -250.5 in is -229057200, 100 in is 91440000 and 0.5 in
    // is 457200. Inches are scaled, never read as EMU.
    EXPECT_TRUE(slide.contains(R"(<a:off x="137160000" y="-229057200"/><a:ext cx="91440000" cy="457200"/>)"))
        << slide.toStdString();
    // The freeform point (120, 1) in inches is 109728000 and 914400 EMU.
    EXPECT_TRUE(slide.contains(R"(<a:lnTo><a:pt x="109728000" y="914400" /></a:lnTo>)")) << slide.toStdString();
    // Transparency 150 gives no alpha above 100 %, -50 none below 0 %.
    EXPECT_TRUE(slide.contains(R"(<a:alpha val="0"/>)")) << slide.toStdString();
    // No alpha value is negative and none exceeds 100000.
    EXPECT_FALSE(slide.contains(R"(<a:alpha val="-)"));
    EXPECT_FALSE(slide.contains(R"(<a:alpha val="150000"/>)"));
}

// Points that the host writes into the archive read as those that PptxGenJS writes itself: a
// point list of another member order stays text, so the script writes it.
TEST_F(PptxgenjsScriptHostTest, PointsWrittenByTheHostAsByPptxGenJS)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    // Edge values: negative zero, half an EMU each way (5.468066491688539e-7 in), one and a half
    // EMU (1.6404199475065617e-6 in), values near 1e-9 and near 100, and fractions that binary
    // cannot hold exactly.
    const std::vector<std::pair<QString, QString>> points = {{"0.0", "-0.0"},
                                                             {"5.468066491688539e-7", "-5.468066491688539e-7"},
                                                             {"1.6404199475065617e-6", "-1.6404199475065617e-6"},
                                                             {"1e-9", "0.1388888888888889"},
                                                             {"99.99999999", "100.0"},
                                                             {"150.5", "-250.25"},
                                                             {"-0.49", "3.3333333333333335"}};
    // hostOrder true writes x before y, the form extractBinaryData takes out as doubles. False
    // writes y first, which stays text for the script to read.
    const auto slideWith = [&](bool hostOrder) {
        QStringList list;
        for (const auto& [x, y] : points)
            list << (hostOrder ? QString(R"({"x":%1,"y":%2})").arg(x, y) : QString(R"({"y":%2,"x":%1})").arg(x, y));
        const QString objects =
            QString(
                R"({"type":"freeform","x":1.0,"y":1.0,"w":1.0,"h":1.0,"rotate":0,"points":[%1],"line":%2,"fill":null},)"
                R"({"type":"triangle","x":1.0,"y":1.0,"w":1.0,"h":1.0,"rotate":0,"points":[%1],"line":%2,"fill":null},)"
                R"({"type":"triangle","x":1.0,"y":1.0,"w":1.0,"h":1.0,"rotate":0,"points":[],"line":%2,"fill":null})")
                .arg(list.join(','), kLine);
        const auto entries =
            testfiles::readZip(waitForTask(host.convert(presentationJson({slideJson(10.0, 5.625, {}, objects)}))));
        return QString::fromUtf8(entries.at("ppt/slides/slide1.xml"));
    };
    const QString byHost = slideWith(true);
    const QString byScript = slideWith(false);
    // Both routes must give byte-identical slide XML.
    EXPECT_EQ(byHost, byScript);
    EXPECT_FALSE(byHost.contains("100.25"));
    // Only the triangle with points closes its path; the empty triangle and the freeform do not.
    EXPECT_EQ(byHost.count("<a:close />"), 1);
    // The first point (0, -0) is written as 0, 0. The second, half an EMU each way, is written as
    // 1 and 0.
    EXPECT_TRUE(byHost.contains(R"(<a:moveTo><a:pt x="0" y="0" /></a:moveTo><a:lnTo><a:pt x="1" y="0" /></a:lnTo>)"))
        << byHost.toStdString();
}

// The whole road: a whiteboard file parsed, built into the model and written by the real scripts,
// in the worker program that the factory's converter starts, reading the application's assets.
TEST_F(PptxgenjsScriptHostTest, WholeConversionThroughTheFactory)
{
    // The converter reads its scripts from the test asset folder named by this variable.
    qputenv("ZT_ASSET_DIR", TWX_CONV_TEST_ASSET_DIR);
    auto converter = Twx2Convert::createPresentationConverter();
    waitForTask(converter->init(PresentationParam::convert()));
    const QByteArray file = testfiles::makeZip(
        {{"page_1.svg", testfiles::svgPage(testfiles::rect(R"(stroke="#ff0080" stroke-width="2" fill="none")"))},
         {"page_2.svg", testfiles::svgPage("")}});
    waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));

    const auto entries =
        testfiles::readZip(waitForTask(converter->convert(PresentationParam::convert())).presentationData);

    EXPECT_EQ(slideCount(entries), 2);
    // 12192000 by 6858000 EMU is 13.333 in by 7.5 in.
    EXPECT_TRUE(
        QString::fromUtf8(entries.at("ppt/presentation.xml")).contains(R"(<p:sldSz cx="12192000" cy="6858000")"));
    const QString slide = QString::fromUtf8(entries.at("ppt/slides/slide1.xml"));
    EXPECT_TRUE(
        slide.contains(QRegularExpression(R"(<a:off x="914400" y="1828800"/>\s*<a:ext cx="1828800" cy="914400"/>)")))
        << slide.toStdString();
}

// Slides handed over ahead, file by file, make the presentation that the whole model makes; a
// picture two files share is one media part.
TEST_F(PptxgenjsScriptHostTest, SlidesAddedAheadMakeThePresentationOfTheWholeModel)
{
    qputenv("ZT_ASSET_DIR", TWX_CONV_TEST_ASSET_DIR);
    // This converter stages each file's slides on the host as the file is parsed, so the convert
    // below writes staged slides.
    auto converter = PresentationConverter::create(createPptxgenjsScriptHost());
    waitForTask(converter->init(PresentationParam::convert()));
    const QByteArray shared = pngBytes(6, 4, Qt::green);
    const std::string photo =
        R"~(<image id="photo" x="10" y="10" width="60" height="40" xlink:href="p.png" transform="matrix(1,0,0,1,0,0)"/>)~";
    const std::string stroke =
        R"~(<polyline points="1,1 50,50 90,10" stroke="#ff0080" stroke-width="3" stroke-linecap="round" stroke-linejoin="round" fill="none" transform="matrix(1,0,0,1,0,0)"/>)~";
    const std::vector<QByteArray> files = {
        testfiles::makeZip({{"page_1.svg", testfiles::svgPage(photo + stroke)},
                            {"page_2.svg", testfiles::svgPage(testfiles::rect())},
                            {"p.png", shared}}),
        testfiles::makeZip({{"page_1.svg", testfiles::svgPage(stroke + photo)}, {"p.png", shared}}),
    };
    for (const QByteArray& file : files)
        waitForTask(converter->parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file)));
    const auto staged =
        testfiles::readZip(waitForTask(converter->convert(PresentationParam::convert())).presentationData);

    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    // A separate host writes the whole model of the same containers in one generator call. The
    // staged write must match this reference.
    const auto whole = testfiles::readZip(waitForTask(
        host.convert(PptxgenjsLibrary::toGeneratorInput(PptxgenjsLibrary::toPresentation(converter->containers())))));

    // Two slides come from the first file and one from the second.
    EXPECT_EQ(slideCount(staged), 3);
    std::vector<std::string> names;
    for (const auto& [name, content] : whole) {
        names.push_back(name);
        // The core properties hold the time of writing.
        if (name != "docProps/core.xml" && staged.count(name)) {
            EXPECT_EQ(staged.at(name), content) << name;
        }
    }
    std::vector<std::string> stagedNames;
    for (const auto& entry : staged)
        stagedNames.push_back(entry.first);
    // Part names and their order must match, as well as the bytes.
    EXPECT_EQ(stagedNames, names);
    // The picture shared by both files is stored once.
    EXPECT_EQ(std::count_if(staged.begin(), staged.end(), [&](const auto& e) { return e.second == shared; }), 1);
}

// A staged part that fails in the engine fails the write, not the slides added after the next
// write; a whole model written meanwhile holds its own slides only.
TEST_F(PptxgenjsScriptHostTest, StagedSlidesFailAtTheWriteAndStartAfreshAfterIt)
{
    ScriptAssets assets;
    PptxgenjsScriptHost host(getRuntime(), assets.reader());
    // A part of the given number of empty slides, with no binary data.
    const auto part = [](int slides) {
        QStringList list;
        for (int i = 0; i < slides; ++i)
            list << slideJson(10.0, 5.625, {}, {});
        return PresentationBinaryData{presentationJson(list), {}};
    };
    // Before init no scripts are loaded, and addSlides refuses the part.
    ASSERT_FALSE(host.addSlides(part(1))) << "scripts not loaded yet";
    waitForTask(host.init());

    ASSERT_TRUE(host.addSlides(part(1)));
    // Invalid JSON is accepted when queued; its error appears only at the write.
    ASSERT_TRUE(host.addSlides(PresentationBinaryData{"{not json", {}}));
    ASSERT_TRUE(host.addSlides(part(1)));
    try {
        // The write fails with the engine's SyntaxError, and the parts staged for it are gone
        // afterwards.
        waitForTask(host.writeAddedSlides());
        ADD_FAILURE() << "no exception";
    } catch (const LibraryProcessException& e) {
        EXPECT_TRUE(QString(e.what()).contains("SyntaxError")) << e.what();
    }

    // Slides staged before a whole-model convert are not written. The convert holds its one slide,
    // and the following write holds 2 + 1 = 3 slides, not 5.
    ASSERT_TRUE(host.addSlides(part(2)));
    EXPECT_EQ(slideCount(testfiles::readZip(waitForTask(host.convert(part(1))))), 1);
    ASSERT_TRUE(host.addSlides(part(2)));
    ASSERT_TRUE(host.addSlides(part(1)));
    EXPECT_EQ(slideCount(testfiles::readZip(waitForTask(host.writeAddedSlides()))), 3);

    // The host goes with slides still queued: the engine drops them.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(host.addSlides(part(50)));
}

namespace {

// Three files of two slides as the converter stages them: the first hands a picture over that
// the others share (index 0), and each its own points, numbered on across the files.
std::vector<PresentationBinaryData> stagedFiles(const QByteArray& png)
{
    // Every slide's image points at binary index 0, which only the first file's bytes carry.
    const QString picture = "data:image/png;base64,twxbin:0";
    const auto objects = [&](int points) {
        return QString(
                   R"({"type":"rectangle","x":1.0,"y":1.0,"w":2.0,"h":1.0,"rotate":0,"line":%1,"fill":null},)"
                   R"({"type":"image","data":"%2","x":0.5,"y":0.5,"w":1.0,"h":1.0,"rotate":0,"transparency":0},)"
                   R"({"type":"freeform","x":1.0,"y":1.0,"w":1.0,"h":1.0,"rotate":0,"points":"twxbin:%3","line":%1,"fill":null})")
            .arg(kLine, picture)
            .arg(points);
    };
    std::vector<PresentationBinaryData> files;
    // Indices run on across files because the staged binary data of all files form one list. File
    // 0 holds the picture and points 1 and 2, file 1 holds points 3 and 4, and file 2 holds points
    // 5 and 6.
    int next = 1;
    for (int file = 0; file < 3; ++file) {
        QList<QByteArray> bytes;
        if (file == 0)
            bytes.append(png);
        QStringList slides;
        for (int slide = 0; slide < 2; ++slide) {
            bytes.append(coordinates({0.1 * file, 0.2, 1.5, 2.5 + slide}));
            // Only the first slide of each file gets the picture as background.
            slides << slideJson(10.0, 5.625, slide == 0 ? picture : QString(), objects(next++));
        }
        // The middle file is light enough for the main engine.
        files.push_back({presentationJson(slides, "Staged"), bytes, 2, file == 1 ? 3 : SlideWriters::kWriterShapes});
    }
    return files;
}

// Stages each file in order and writes them all as one presentation.
std::map<std::string, QByteArray> writeStaged(PptxgenjsScriptHost& host,
                                              const std::vector<PresentationBinaryData>& files)
{
    for (const auto& file : files)
        EXPECT_TRUE(host.addSlides(file));
    return testfiles::readZip(waitForTask(host.writeAddedSlides()));
}

// Same number of parts and the same names, with equal bytes except in the core properties.
void expectSamePresentation(const std::map<std::string, QByteArray>& written,
                            const std::map<std::string, QByteArray>& expected)
{
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [name, content] : expected) {
        ASSERT_TRUE(written.count(name)) << name;
        // The core properties hold the time of writing.
        if (name != "docProps/core.xml") {
            EXPECT_EQ(written.at(name), content) << name;
        }
    }
}

} // namespace

// Slide writers write the presentation that one engine writes, heavy files spread over them, a
// light one left to the main engine, and their slides named by their place; files staged but never written (dropped, or
// followed by a whole model), or written with a failing one, leave nothing behind for the next presentation.
TEST_F(PptxgenjsScriptHostTest, SlideWritersWriteWhatOneEngineWrites)
{
    ScriptAssets assets;
    const auto files = stagedFiles(pngBytes(4, 3, Qt::blue));
    // A host without slide writers writes the reference presentation.
    PptxgenjsScriptHost alone(getRuntime(), assets.reader());
    waitForTask(alone.init());
    const auto expected = writeStaged(alone, files);
    ASSERT_EQ(slideCount(expected), 6);
    // Slides are named by their place in the whole presentation, not within their own file.
    EXPECT_TRUE(expected.at("ppt/slides/slide6.xml").contains(R"(<p:cSld name="Slide 6">)"));
    EXPECT_FALSE(expected.at("ppt/slides/slide6.xml").contains("100.25")) << "points written";

    // Up to two slide writers.
    PptxgenjsScriptHost host(getRuntime(), assets.reader(), PptxgenjsScriptHost::kDefaultPromiseLimit, 2);
    waitForTask(host.init());
    // The log is shared, so the reference host's generate records are subtracted.
    const int generatedAlone = count(log, "Twx2Convert.Debug", "generate start.");
    expectSamePresentation(writeStaged(host, files), expected);
    EXPECT_EQ(count(log, "Twx2Convert.Debug", "generate start.") - generatedAlone, 2) << "the heavy files' writers";

    // Staged files followed by a whole-model convert: the convert writes only its own slide, and
    // the next write starts with nothing staged.
    ASSERT_TRUE(host.addSlides(files[0]));
    ASSERT_TRUE(host.addSlides(files[1]));
    EXPECT_EQ(slideCount(testfiles::readZip(waitForTask(
                  host.convert(PresentationBinaryData{presentationJson({slideJson(10.0, 5.625, {}, {})}), {}})))),
              1);
    expectSamePresentation(writeStaged(host, files), expected);

    // dropAddedSlides discards staged files, so the next write holds only the files staged after
    // it.
    ASSERT_TRUE(host.addSlides(files[0]));
    ASSERT_TRUE(host.addSlides(files[1]));
    host.dropAddedSlides();
    expectSamePresentation(writeStaged(host, files), expected);

    // A failing middle part fails the write, yet the next presentation is still the reference.
    ASSERT_TRUE(host.addSlides(files[0]));
    ASSERT_TRUE(host.addSlides(PresentationBinaryData{"{not json", {}}));
    ASSERT_TRUE(host.addSlides(files[2]));
    EXPECT_THROW(waitForTask(host.writeAddedSlides()), LibraryProcessException);
    expectSamePresentation(writeStaged(host, files), expected);
}

// Writers start as heavy files wait for one, no more than the most; the parts of the files
// spread over them still make the presentation one engine makes.
TEST_F(PptxgenjsScriptHostTest, SlideWritersStartAsHeavyFilesWaitForThem)
{
    ScriptAssets assets;
    const auto files = stagedFiles(pngBytes(4, 3, Qt::blue));
    PptxgenjsScriptHost alone(getRuntime(), assets.reader());
    waitForTask(alone.init());
    const auto expected = writeStaged(alone, files);

    // most is the largest number of writers the host may start.
    for (const int most : {1, 2}) {
        PptxgenjsScriptHost host(getRuntime(), assets.reader(), PptxgenjsScriptHost::kDefaultPromiseLimit, most);
        waitForTask(host.init());
        ASSERT_TRUE(host.addSlides(files[0]));
        // The first heavy file starts one writer, whatever most allows.
        EXPECT_EQ(host.slideWriters(), 1u) << most;
        ASSERT_TRUE(host.addSlides(files[1]));
        EXPECT_EQ(host.slideWriters(), 1u) << "a light file needs no writer";
        ASSERT_TRUE(host.addSlides(files[2]));
        // The second heavy file starts another writer only where most allows one.
        EXPECT_EQ(host.slideWriters(), static_cast<std::size_t>(most));
        expectSamePresentation(testfiles::readZip(waitForTask(host.writeAddedSlides())), expected);
        // When the write ends, no writers remain.
        EXPECT_EQ(host.slideWriters(), 0u);
    }
}

// Light files stay with the main engine until it holds its share of shapes; the light files
// after them go to writers, and the presentation is still the one that one engine makes. A new
// presentation starts with the main engine's share empty again.
TEST_F(PptxgenjsScriptHostTest, LightFilesGoToWritersOnceTheMainEngineHoldsItsShare)
{
    ScriptAssets assets;
    std::vector<PresentationBinaryData> files = stagedFiles(pngBytes(4, 3, Qt::blue));
    // Each file holds half the main engine's share: two files fill it, and the third passes it.
    for (PresentationBinaryData& file : files)
        file.shapes = SlideWriters::kMainEngineShapes / 2;
    PptxgenjsScriptHost alone(getRuntime(), assets.reader());
    waitForTask(alone.init());
    const auto expected = writeStaged(alone, files);

    PptxgenjsScriptHost host(getRuntime(), assets.reader(), PptxgenjsScriptHost::kDefaultPromiseLimit, 2);
    waitForTask(host.init());
    // Run twice to show that the main engine's share starts empty for each presentation.
    for (int presentation = 0; presentation < 2; ++presentation) {
        ASSERT_TRUE(host.addSlides(files[0]));
        ASSERT_TRUE(host.addSlides(files[1]));
        EXPECT_EQ(host.slideWriters(), 0u) << "within the main engine's share, presentation " << presentation;
        ASSERT_TRUE(host.addSlides(files[2]));
        EXPECT_EQ(host.slideWriters(), 1u) << "past the main engine's share, presentation " << presentation;
        expectSamePresentation(testfiles::readZip(waitForTask(host.writeAddedSlides())), expected);
    }
}

// One heavy file's slides are spread over the writers in parts, and make the presentation one
// engine makes.
TEST_F(PptxgenjsScriptHostTest, AHeavyFilesSlidesAreSpreadOverTheWriters)
{
    ScriptAssets assets;
    QStringList slides;
    QList<QByteArray> bytes;
    for (int slide = 0; slide < 5; ++slide) {
        bytes.append(coordinates({0.1 * slide, 0.2, 1.5, 2.5}));
        slides << slideJson(10.0, 5.625, {},
                            QString(R"({"type":"freeform","x":1.0,"y":1.0,"w":1.0,"h":1.0,"rotate":0,)"
                                    R"("points":"twxbin:%1","line":%2,"fill":null})")
                                .arg(slide)
                                .arg(kLine));
    }
    // Five slides of kWriterPartShapes each, given as one file.
    const PresentationBinaryData file{presentationJson(slides, "Heavy"), bytes, 5, 5 * SlideWriters::kWriterPartShapes};
    PptxgenjsScriptHost alone(getRuntime(), assets.reader());
    waitForTask(alone.init());
    const auto expected = writeStaged(alone, {file});
    ASSERT_EQ(slideCount(expected), 5);

    PptxgenjsScriptHost host(getRuntime(), assets.reader(), PptxgenjsScriptHost::kDefaultPromiseLimit, 3);
    waitForTask(host.init());
    ASSERT_TRUE(host.addSlides(file));
    // With three writers allowed, the file's parts occupy all three.
    EXPECT_EQ(host.slideWriters(), 3u);
    expectSamePresentation(testfiles::readZip(waitForTask(host.writeAddedSlides())), expected);
}

// The main engine writes the rest of the presentation while a writer still writes its slides,
// and the archive waits for the writer's parts: a writer slowed to 2.5 s, the main engine's write
// begins within 0.5 s and the presentation is the one engine's. A writer that fails fails the
// write by its reason, and the main engine writes again afterwards.
TEST_F(PptxgenjsScriptHostTest, TheMainEngineWritesWhileTheWritersWrite)
{
    // The real generator script is read here and extended below by the test's wrappers.
    QFile real(QString(TWX_CONV_TEST_ASSET_DIR) + "/" + kScriptFolder + "twx_conv.js");
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    // The writer takes its model at once, as the next part may replace it, and writes it late.
    const QString slowed = QString::fromUtf8(real.readAll()) + R"JS(
        (function (global) {
            var writePart = Twx2Conv.writeGivenPart;
            Twx2Conv.writeGivenPart = function () {
                var model = global.__twxPresentationJson;
                global.__twxPresentationJson = undefined;
                return new Promise(function (later) { setTimeout(later, 2500); }).then(function () {
                    if (JSON.parse(model).options.title === 'fails') throw new Error('the writer gave up');
                    global.__twxPresentationJson = model;
                    return writePart();
                });
            };
            var writeAdded = Twx2Conv.writeAdded;
            Twx2Conv.writeAdded = function (partsToCome) {
                sendMessage('twxtest', JSON.stringify({ partsToCome: !!partsToCome }));
                return writeAdded(partsToCome);
            };
        })(this);)JS";
    ScriptAssets assets("twx_conv.js", slowed);
    // A file of kWriterShapes rectangles, heavy enough to go to a writer.
    const auto file = [](const QString& title) {
        QString rectangles;
        for (int i = 0; i < SlideWriters::kWriterShapes; ++i) {
            rectangles += (i ? "," : "") + QString(R"({"type":"rectangle","x":%1,"y":1.0,"w":0.5,"h":0.5,)"
                                                   R"("rotate":0,"line":%2,"fill":null})")
                                               .arg(0.001 * i)
                                               .arg(kLine);
        }
        return PresentationBinaryData{
            presentationJson({slideJson(10.0, 5.625, {}, rectangles)}, title), {}, 1, SlideWriters::kWriterShapes};
    };
    PptxgenjsScriptHost alone(getRuntime(), assets.reader());
    waitForTask(alone.init());
    // Reference presentation from a host without writers.
    const auto expected = testfiles::readZip(waitForTask(alone.convert(file("written"))));

    for (const QString title : {"written", "fails"}) {
        SCOPED_TRACE(title.toStdString());
        // One writer allowed, so the single heavy file goes to it.
        PptxgenjsScriptHost host(getRuntime(), assets.reader(), PptxgenjsScriptHost::kDefaultPromiseLimit, 1);
        waitForTask(host.init());
        QElapsedTimer sinceWrite;
        std::optional<qint64> mainWriteAfter;
        // The writeAdded wrapper reports when it is called with parts still to come. The time
        // since the write began is recorded at that report.
        host.runtime().onMessage("twxtest", [&](const nlohmann::ordered_json& message) {
            if (message.value("partsToCome", false))
                mainWriteAfter = sinceWrite.elapsed();
        });
        ASSERT_TRUE(host.addSlides(file(title)));
        ASSERT_EQ(host.slideWriters(), 1u);
        sinceWrite.start();
        if (title == "written") {
            expectSamePresentation(testfiles::readZip(waitForTask(host.writeAddedSlides())), expected);
        } else {
            try {
                waitForTask(host.writeAddedSlides());
                ADD_FAILURE() << "no exception";
            } catch (const LibraryProcessException& e) {
                EXPECT_TRUE(QString(e.what()).contains("the writer gave up")) << e.what();
            }
            // After the failure, a plain convert on the same host works again.
            EXPECT_EQ(slideCount(testfiles::readZip(waitForTask(host.convert(file("again"))))), 1);
        }
        ASSERT_TRUE(mainWriteAfter) << "the main engine wrote after the writers";
        // The main engine's write must begin well before the writer's 2.5 s delay ends.
        EXPECT_LT(*mainWriteAfter, 500);
    }
}

// One limit holds the whole write, not one per writer. Each look at the clock finds a third of it
// gone, as if every wait had taken that long: the main engine's and the first writer's waits leave
// nothing for the second writer, which would end 2 s later and is interrupted at once. With a
// clock that stays, the same write ends.
TEST_F(PptxgenjsScriptHostTest, AWriteWaitsForAllItsWritersWithinOneLimit)
{
    // Test generator: the part titled first writes at once and any other waits 2 s. Each write
    // sends a twxwriter message.
    ScriptAssets assets("twx_conv.js", R"JS(
        var Twx2Conv = {
            writeGivenPart: function () {
                var model = JSON.parse(__twxPresentationJson);
                var write = function () {
                    sendMessage('twxwriter', '{}');
                    return twxHost.writeZip([{ name: 'ppt/slides/slide1.xml', text: '' }]);
                };
                if (model.options.title === 'first')
                    return Promise.resolve(write());
                return new Promise(function (written) { setTimeout(function () { written(write()); }, 2000); });
            },
            addGiven: function () {},
            writeAdded: function () { return Promise.resolve(''); },
            partsTaken: function () {}
        };)JS");
    constexpr auto kLimit = 60s;
    const auto start = std::chrono::steady_clock::now();
    for (const bool limitPasses : {true, false}) {
        SCOPED_TRACE(limitPasses ? "the limit passes with the first writer" : "the limit never passes");
        int looks = 0;
        // With limitPasses, each look moves the clock on by a third of the limit, giving 0, 20, 40
        // and 60 s, so the fourth look finds the 60 s used up. Otherwise the clock stays at start.
        const auto clock = [&] { return limitPasses ? start + looks++ * kLimit / 3 : start; };
        // The host gets the limit, at most two writers and the test clock.
        PptxgenjsScriptHost host(getRuntime(), assets.reader(), kLimit, 2, clock);
        waitForTask(host.init());
        for (const char* title : {"first", "second"}) {
            ASSERT_TRUE(host.addSlides(PresentationBinaryData{
                presentationJson({slideJson(10.0, 5.625, {}, {})}, title), {}, 1, SlideWriters::kWriterShapes}));
        }
        // Each heavy file starts a writer of its own.
        ASSERT_EQ(host.slideWriters(), 2u);
        if (limitPasses) {
            try {
                waitForTask(host.writeAddedSlides());
                ADD_FAILURE() << "no exception";
            } catch (const LibraryProcessException& e) {
                EXPECT_TRUE(QString(e.what()).contains("interrupted", Qt::CaseInsensitive))
                    << "the second writer had a limit of its own: " << e.what();
            }
        } else {
            EXPECT_NO_THROW(waitForTask(host.writeAddedSlides()));
        }
    }
}

// A queued part that never ends holds the write no longer than a generator call may run: it is
// interrupted, the write fails, and the engine writes again afterwards.
TEST_F(PptxgenjsScriptHostTest, QueuedSlidesThatNeverEndAreStoppedAtTheScriptLimit)
{
    ScriptAssets assets;
    // A 250 ms limit for each generator call.
    PptxgenjsScriptHost host(getRuntime(), assets.reader(), 250ms);
    waitForTask(host.init());
    // addGiven in the running engine is replaced by an endless loop.
    ASSERT_FALSE(waitForTask(host.runtime().evaluateAsync("Twx2Conv.addGiven = function () { for (;;) {} };")).isError);
    const auto part = PresentationBinaryData{presentationJson({slideJson(10.0, 5.625, {}, {})}), {}};
    ASSERT_TRUE(host.addSlides(part));
    ASSERT_TRUE(host.addSlides(part));

    bool ended = false;
    std::optional<std::string> failure;
    // The coroutine runs as soon as it is called. The variable keeps it alive while the event loop
    // below drives it to its end.
    auto writing = [&]() -> QCoro::Task<> {
        try {
            auto write = host.writeAddedSlides();
            co_await write;
        } catch (const LibraryProcessException& e) {
            failure = e.what();
        }
        ended = true;
    }();
    // Events are handled for up to 30 s in 50 ms steps, far past the 250 ms limit.
    const QDeadlineTimer bound(30s);
    while (!ended && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ended) << "the write still waits for the queued script";
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with("Failed to generate presentation file. (")) << *failure;

    // After the interruption the engine writes a presentation again.
    EXPECT_EQ(slideCount(testfiles::readZip(waitForTask(host.convert(part)))), 1);
}

// The demo roads that the README walks a newcomer through, each on the demo scenario itself,
// the stand-in engine and the test projector, typed and clicked through the real screens and
// dialogs. When the README changes a road, its test here changes with it.
#include "Model/Driver/file_service.h"
#include "Model/Driver/https_web_api_client.h"
#include "Model/Driver/storage_check.h"
#include "Model/Driver/twx2_receiver.h"
#include "Model/Gateway/twx2_converter.h"
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "Model/UseCase/convert_twx2_usecase.h"
#include "Model/UseCase/get_twx2_usecase.h"
#include "Model/UseCase/save_twx2_usecase.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/View/another_connection_view.h"
#include "UI/View/connection_code_view.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/Widget/Dialog/connection_restriction_dialog.h"
#include "UI/Widget/Dialog/keyword_dialog.h"
#include "UI/Widget/Dialog/passphrase_dialog.h"
#include "UI/Widget/Dialog/qt_connection_dialogs.h"
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/ip_address_tab.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/waitable_button.h"
#include "hostile_twx2_files.h"
#include "projector_simulator.h"
#include "test_certificates.h"
#include "test_time_scale.h"
#include "testing/connection_manager_road.h"
#include "testing/fake_certificate_pin_store.h"
#include "testing/fixed_location_permission.h"
#include "testing/fake_tray_driver.h"
#include "testing/fake_window_driver.h"
#include "testing/log_capture.h"
#include "testing/widget_test_support.h"
#include "twx_conv/twx2_convert.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <zip.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;

// Parses scenario.json from the demo folder; a malformed file makes nlohmann::json throw a parse
// error, which fails the test.
Json demoScenario()
{
    std::ifstream file(ZT_DEMO_FOLDER "/scenario.json");
    return Json::parse(file);
}

// The entries of a ZIP archive whose names match, with their contents.
std::map<std::string, std::string> zipEntries(const QString& path, const QRegularExpression& names)
{
    std::map<std::string, std::string> entries;
    int error = 0;
    // If the archive cannot be opened, the map comes back empty, so callers see zero slides.
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        // Entries whose names do not match are skipped without being read.
        if (!names.match(QString::fromStdString(name)).hasMatch())
            continue;
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // The buffer is sized from the entry's uncompressed size, and the whole entry is read into
        // it.
        std::string content(stat.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(entry, content.data(), stat.size);
        zip_fclose(entry);
        // Keyed by name, so std::map iterates in string order, where "slide10" comes before
        // "slide2".
        entries[name] = std::move(content);
    }
    zip_close(archive);
    return entries;
}

// The demo projector's whiteboard road: the sample files of the demo (or the files a test puts
// in the queue), the real receive run and the real converter, the presentation written into a
// temporary folder.
struct DemoWhiteboard {
    // samples generates and enqueues the demo's sample files; empty leaves the projector's queue
    // for the test to fill.
    enum class Queue { samples, empty };

    explicit DemoWhiteboard(Queue queue = Queue::samples)
    {
        // The converter's scripts, as the build copied them.
        qputenv("ZT_ASSET_DIR", ZT_TEST_ASSET_DIR);
        // The simulator serves the shared self-signed test certificate, and the client checks it
        // against a FakeCertificatePinStore.
        ProjectorSimulator::Options options;
        options.certificate = TestCertificates::shared().selfSignedCertificate;
        options.key = TestCertificates::shared().selfSignedKey;
        projector = std::make_unique<ProjectorSimulator>(options);
        if (queue == Queue::samples)
            enqueueSamples();
        // Points the save folder setting at "base" inside the temporary root, so every written
        // file goes away with it.
        saveSettings->values["AnnotationFileFolderPath"] = root.filePath("base");
        auto client = std::make_shared<HttpsWebApiClient>(
            Logger("web"),
            []() -> QCoro::Task<DigestCredentials> {
                co_return DigestCredentials{"ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"};
            },
            std::make_shared<FakeCertificatePinStore>());
        auto files = std::make_shared<FileService>(Logger("files"));
        auto storage =
            std::make_shared<StorageCheck>(Logger("storage"), [](const std::u16string&) { return 500'000'000ull; });
        save = std::make_shared<SaveTwx2Usecase>(files, storage, std::make_shared<FakePersistenceService>(saveSettings),
                                                 Logger("save"));
        auto converter =
            std::make_shared<Twx2Converter>(Logger("converter"), &Twx2Convert::createPresentationConverter);
        auto convert = std::make_shared<ConvertTwx2UseCase>(converter, files, Logger("convert"));
        // The scenario gives the projector a plain address; its web interface is on a port of its own.
        run = std::make_shared<GetTwx2Usecase>(
            std::make_shared<Twx2Receiver>(Logger("receiver"), client, Twx2Receiver::kTimeout, projector->port()), save,
            convert, Logger("run"), 50ms);
    }

    // Restores ZT_ASSET_DIR as it was before. qgetenv returns a null array for an unset variable,
    // so null means unset it again, while an empty but set value is put back.
    ~DemoWhiteboard()
    {
        if (previousAssets.isNull())
            qunsetenv("ZT_ASSET_DIR");
        else
            qputenv("ZT_ASSET_DIR", previousAssets);
    }

    void enqueueSamples()
    {
        QProcess make;
        // Runs the demo's Python script to write the samples into samples() and waits up to 60 s.
        // If it fails, no files are found and sampleCount stays 0.
        make.start(QStringLiteral("python3"), {QStringLiteral(ZT_DEMO_FOLDER "/make_sample_files.py"), samples()});
        make.waitForFinished(60000);
        // Every .twx2 file is enqueued in name order and counted.
        for (const QString& name : QDir(samples()).entryList({"*.twx2"}, QDir::Files, QDir::Name)) {
            QFile file(QDir(samples()).filePath(name));
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            projector->enqueueFile(bytes);
            ++sampleCount;
        }
    }
    QString samples() const { return root.filePath("samples"); }
    QStringList presentations() const { return QDir(save->saveFolderPath()).entryList({"*.pptx"}, QDir::Files); }
    int storedFiles() const { return static_cast<int>(storedNames().size()); }
    // Received files are stored in the .cache subfolder of the save folder; presentations are
    // written beside it.
    QStringList storedNames() const { return QDir(save->saveFolderPath() + "/.cache").entryList(QDir::Files); }
    QByteArray storedBytes(const QString& name) const
    {
        QFile file(save->saveFolderPath() + "/.cache/" + name);
        // Returns an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The first data member, so it is initialised before the constructor body sets ZT_ASSET_DIR
    // and captures the caller's value.
    const QByteArray previousAssets = qgetenv("ZT_ASSET_DIR");
    // QTemporaryDir removes the folder and everything written into it on destruction.
    QTemporaryDir root;
    std::unique_ptr<ProjectorSimulator> projector;
    int sampleCount = 0;
    std::shared_ptr<FakeSettings> saveSettings = std::make_shared<FakeSettings>();
    std::shared_ptr<SaveTwx2Usecase> save;
    std::shared_ptr<GetTwx2Usecase> run;
};

// ConnectionManagerRoad supplies setUp and tearDown and the manager, engine, clock and state
// helpers the tests use.
class ReadmeRoadsTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override
    {
        setUp();
        // The restriction dialog reports to the process's analytics.
        ServiceLocator::instance().registerSingleton(analytics);
    }
    // Order matters here. The views are dropped first, then the background tasks get up to 10 s to
    // drain, and only then is the road torn down. Unregistering analytics keeps the next test from
    // finding this test's instance.
    void TearDown() override
    {
        codeView.reset();
        addressView.reset();
        walk([&] { return tasks->running() == 0; }, 10000);
        tearDown();
        ServiceLocator::instance().unregister<GoogleAnalyticsManager>();
    }

    // Starts the manager on the demo scenario with the real dialogs over the main window.
    void startDemo(const Json& scenario)
    {
        // The real dialogs are parented to the main window so openTopLevel can find them. A new
        // restriction usecase is built on each request.
        start(scenario, std::make_shared<QtConnectionDialogs>(
                            window.get(), windowDriver, tray, std::make_shared<FixedLocationPermission>(), [] {
                                return std::make_unique<ConnectionRestrictionDialogUsecase>(
                                    Logger("ConnectionRestrictionDialog"));
                            }));
        window->show();
    }

    void showCodeView()
    {
        ConnectionCodeViewModel::States viewStates{states().connectionState, states().connectionMethod,
                                                   states().connectionStandby, states().visiblePjHistory};
        auto model = std::make_unique<ConnectionCodeViewModel>(viewStates, ConnectionViewRequests::of(*manager, tasks),
                                                               analytics, [] { return false; });
        // The view is built over the window, given as both of its widget arguments.
        codeView = std::make_unique<ConnectionCodeView>(std::move(model), window.get(), window.get());
        codeView->resize(480, 160);
        codeView->show();
    }

    // Types the code into the segment field and presses the button. ASSERT_EQ in this void helper
    // only leaves the helper, not the test.
    void typeCode(const QString& code)
    {
        SegmentField* input = codeView->field()->input();
        input->setFocus();
        QTest::keyClicks(input, code);
        ASSERT_EQ(input->text(), code);
        QTest::mouseClick(codeView->buttonSlot()->button(), Qt::LeftButton);
    }

    // Real time for the projector, the engine and the converter; the manager's clock moves along.
    // The limit stretches with the build, as the sanitizers slow the converter down.
    bool walk(const std::function<bool()>& done, int limitMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        // Each pass moves the manager's clock by 100 ms and processes events for up to 10 ms. Real
        // time stops the loop at limitMs times kTestTimeScale.
        while (!done() && timer.elapsed() < limitMs * kTestTimeScale) {
            clock->advance(100ms);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // Checks once more, so a condition met on the last pass still counts.
        return done();
    }

    template <class T>
    T* waitForDialog()
    {
        T* dialog = nullptr;
        // Polls for an open top-level dialog of type T for up to 10 s; the result is null when
        // none appears.
        walk([&] { return (dialog = openTopLevel<T>()) != nullptr; }, 10000);
        return dialog;
    }

    void press(QWidget* dialog, const char* button)
    {
        // Buttons are found by object name; a missing one fails and leaves the helper.
        auto* target = dialog->findChild<QWidget*>(QString::fromLatin1(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Connected, and the last connect command went to that projector.
    bool connectedTo(const std::string& name)
    {
        // lastConnect gives an empty object when no connect command was sent. Indexing it yields
        // null, so the name comparison is false rather than an error.
        return walk([&] { return state() == Case::connected; }) && lastConnect()["pjInfo"]["name"] == name;
    }
    Json lastConnect() const
    {
        // The arguments of the last VexaUtils_StartConnect entry the engine recorded.
        const auto commands = engine.entriesOf("VexaUtils_StartConnect");
        return commands.empty() ? Json::object() : commands.back()["args"];
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<FakeWindowDriver> windowDriver = std::make_shared<FakeWindowDriver>();
    // The tray shares windowDriver with the dialogs, so both act on the same fake window.
    std::shared_ptr<SystemTrayManager> tray = std::make_shared<SystemTrayManager>(
        std::make_shared<FakeTrayDriver>(), windowDriver, fakeAnalyticsManager(), QStringLiteral("tray.ico"),
        connectionStateProvider(), connectionHistoryListProvider());
    // TearDown waits on running() of these tasks before tearing the road down.
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::unique_ptr<ConnectionCodeView> codeView;
    std::unique_ptr<AnotherConnectionView> addressView;
};

} // namespace

TEST_F(ReadmeRoadsTest, Code4638ReceivesTheSampleFilesAndDisconnectWritesSlidesThatHoldDrawings)
{
    DemoWhiteboard whiteboard;
    // The count comes from enqueueSamples, so a failed sample script shows up here first.
    ASSERT_EQ(whiteboard.sampleCount, 3) << "the README promises three sample files";
    receiveRun = whiteboard.run;
    startDemo(demoScenario());
    showCodeView();
    typeCode(QStringLiteral("4638"));
    ASSERT_TRUE(connectedTo("Demo Room"));
    EXPECT_EQ(lastConnect()["pjInfo"]["ipAddress"], "127.0.0.1") << "a plain address, as a projector has";
    // The model query reaches the projector's control port at that address.
    ASSERT_TRUE(walk([&] { return !analyticsUseCase->named("PJInfo").isEmpty(); }));
    // The first parameter of the first PJInfo event shows the model reply reached the analytics.
    EXPECT_EQ(analyticsUseCase->named("PJInfo").first().params.first(), u"W23X");
    // Waits until all three files are stored and the projector has none left to send.
    ASSERT_TRUE(walk([&] { return whiteboard.storedFiles() == 3 && whiteboard.projector->waitingFiles() == 0; }));
    EXPECT_TRUE(whiteboard.presentations().isEmpty()) << "the presentation waits for the Disconnect";

    // drive runs the disconnect task to completion.
    drive(manager->startDisconnect());
    ASSERT_TRUE(walk([&] { return state() == Case::disconnected && whiteboard.presentations().size() == 1; }, 60000));
    const QString pptx = QDir(whiteboard.save->saveFolderPath()).filePath(whiteboard.presentations().first());
    // Only the slide XML parts match; relationship files and other parts are left out.
    const auto slides = zipEntries(pptx, QRegularExpression(QStringLiteral("^ppt/slides/slide\\d+\\.xml$")));
    // 6 slides = 3 sample files × 2 pages.
    EXPECT_EQ(slides.size(), 6u) << "two pages in each sample file";
    int pictures = 0;
    for (const auto& [name, xml] : slides) {
        EXPECT_NE(xml.find("<p:sp>"), std::string::npos) << name << " holds no drawn shape";
        EXPECT_NE(xml.find("<p:bg><p:bgPr><a:blipFill"), std::string::npos) << name << " has no background picture";
        // Counts the slides that hold a placed picture; three means one per sample file.
        pictures += xml.find("<p:pic>") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(pictures, 3) << "one placed picture in each sample file";
}

// A file heavy to write first in the projector's queue, then 19 plain files of one page each (a
// presentation holds 20): every file is stored as it came, every plain page is written, and the
// heavy file is written too or named as left out in the log, its stored file kept.
TEST_F(ReadmeRoadsTest, Code4638ReceivesAHeavyFileBeforeNineteenPlainOnesAndWritesEveryPlainPage)
{
    const auto& classes = hostileClasses();
    const auto heavyFirst = std::find_if(classes.begin(), classes.end(),
                                         [](const HostileClass& c) { return c.name == "heavy_write_lines_40_first"; });
    ASSERT_NE(heavyFirst, classes.end());
    const std::vector<QByteArray> files = heavyFirst->files();
    // 20 files: the heavy one first, then the 19 plain ones.
    ASSERT_EQ(files.size(), 20u);
    // Captures the error log lines written during the test, searched below for the left-out line.
    const ErrorLogCapture errors;
    DemoWhiteboard whiteboard(DemoWhiteboard::Queue::empty);
    for (const QByteArray& file : files)
        whiteboard.projector->enqueueFile(file);
    receiveRun = whiteboard.run;
    startDemo(demoScenario());
    showCodeView();
    typeCode(QStringLiteral("4638"));
    ASSERT_TRUE(connectedTo("Demo Room"));
    ASSERT_TRUE(
        walk([&] { return whiteboard.storedFiles() == 20 && whiteboard.projector->waitingFiles() == 0; }, 60000));
    drive(manager->startDisconnect());
    ASSERT_TRUE(walk([&] { return state() == Case::disconnected && whiteboard.presentations().size() == 1; }, 60000));

    QList<QByteArray> stored;
    QString heavyName;
    // heavyName is the stored file whose bytes equal the first file sent.
    for (const QString& name : whiteboard.storedNames()) {
        stored.append(whiteboard.storedBytes(name));
        if (stored.last() == files.front())
            heavyName = name;
    }
    QList<QByteArray> sent(files.begin(), files.end());
    // Both lists are sorted, so the comparison ignores names and arrival order and checks only the
    // contents.
    std::sort(stored.begin(), stored.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_TRUE(stored == sent) << "every file is stored as it came";
    ASSERT_FALSE(heavyName.isEmpty());
    // rfind at position 0 tests whether a line starts with "<name> left out: ".
    const std::string leftOut = heavyName.toStdString() + " left out: ";
    const bool heavyLeftOut = std::any_of(errors.lines.begin(), errors.lines.end(),
                                          [&](const std::string& line) { return line.rfind(leftOut, 0) == 0; });
    const QString pptx = QDir(whiteboard.save->saveFolderPath()).filePath(whiteboard.presentations().first());
    const auto slides = zipEntries(pptx, QRegularExpression(QStringLiteral("^ppt/slides/slide\\d+\\.xml$")));
    // 19 slides when the heavy file was left out, otherwise 19 + 40 = 59.
    EXPECT_EQ(slides.size(), heavyLeftOut ? 19u : 19u + 40u) << "one page in each plain file, 40 in the heavy one";
}

TEST_F(ReadmeRoadsTest, Code8331ShowsTheTwinRoomsAndTheChosenOneConnects)
{
    startDemo(demoScenario());
    showCodeView();
    typeCode(QStringLiteral("8331"));
    auto* dialog = waitForDialog<SameConnectionCodeListDialog>();
    ASSERT_NE(dialog, nullptr);
    // Code 8331 must give two entries, both named "Twin Room". Pressing OK with the dialog's
    // default choice must connect to one of them.
    const auto radios = dialog->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[0]->accessibleName(), u"Twin Room");
    EXPECT_EQ(radios[1]->accessibleName(), u"Twin Room");
    press(dialog, "okButton");
    ASSERT_TRUE(connectedTo("Twin Room"));
}

TEST_F(ReadmeRoadsTest, Code129114ShowsTheRestrictionNoticeThenConnectsWithThePassphrase)
{
    // Clears notShow, so the restriction notice appears before the passphrase dialog.
    restriction->notShow = false;
    startDemo(demoScenario());
    showCodeView();
    typeCode(QStringLiteral("129114"));
    auto* notice = waitForDialog<ConnectionRestrictionDialog>();
    ASSERT_NE(notice, nullptr);
    press(notice, "okButton");

    auto* dialog = waitForDialog<PassPhraseDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passphraseField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("zelvo123"));
    press(dialog, "okButton");
    ASSERT_TRUE(connectedTo("AP Room"));
    // Exactly one pre-search command was sent on the way to the connection.
    EXPECT_EQ(count("VexaUtils_StartConnectPreSearch"), 1);
}

TEST_F(ReadmeRoadsTest, TheAddressOnTheOtherMethodsPageAsksForTheKeywordAndConnects)
{
    startDemo(demoScenario());
    IpAddressTabViewModel::States tabStates{states().connectionState, states().connectionMethod,
                                            states().connectionStandby};
    auto model = std::make_unique<IpAddressTabViewModel>(tabStates, ConnectionViewRequests::of(*manager, tasks),
                                                         analytics, QStringLiteral("IP address is invalid."));
    addressView = std::make_unique<AnotherConnectionView>(
        std::move(model), analytics, [] {}, window.get(), window.get());
    addressView->resize(480, 520);
    addressView->show();
    // Waits until the first address field has focus before typing.
    ASSERT_TRUE(walk([&] { return addressView->tab()->field(0)->hasFocus(); }, 5000));
    // Each character goes to whichever widget has focus, so the whole address lands only if the
    // fields move focus on by themselves.
    for (QChar c : QStringLiteral("127.10.10.10"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::mouseClick(addressView->tab()->buttonSlot()->button(), Qt::LeftButton);

    auto* dialog = waitForDialog<KeyWordDialog>();
    ASSERT_NE(dialog, nullptr) << "instead of \"No projector was found.\"";
    // The four boxes keywordBox1 to keywordBox4 each get one digit of "2468", which must reach the
    // connect command as one keyword.
    for (int i = 1; i <= 4; ++i)
        QTest::keyClicks(dialog->findChild<QWidget*>(QStringLiteral("keywordBox%1").arg(i)),
                         QString(QChar(u"2468"[i - 1])));
    press(dialog, "okButton");
    ASSERT_TRUE(connectedTo("Keyword Room"));
    EXPECT_EQ(lastConnect()["keyword"], "2468");
}

// The update check against the stand-in application manager: its exit code is the answer,
// and it records the command line it was given.
#include "Model/Driver/process_runner.h"
#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/orlm_service.h"
#include "Model/UseCase/orlm_usecase.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct FakeOrlmStore : PersistenceServiceOrlmIF {
    QMap<QString, QString> values;
    QCoro::Task<QString> loadStrDataLocal(QString name) override
    {
        if (!values.contains(name))
            throw KeyNotFound("Registry value not found.");
        co_return values.value(name);
    }
};

struct FixedOptions : AppOptionUseCaseIF {
    AppOption option;
    QCoro::Task<AppOption> getAppOption() override { co_return option; }
    QCoro::Task<> setAppOption(AppOption o) override
    {
        option = o;
        co_return;
    }
};

class OrlmServiceTest : public ::testing::Test {
protected:
    // Points the service at the program named by ZT_ORLM_SIM_PROGRAM: InstDir gets its folder and
    // ExecutionProcessName its file name. Each start of that program adds one JSON line to the
    // record file in the temporary folder. Exit code 0 is the default, so a check answers false
    // unless a test sets another code, and no wait is set, so the program ends at once.
    void SetUp() override
    {
        const QFileInfo program(QStringLiteral(ZT_ORLM_SIM_PROGRAM));
        store->values[QStringLiteral("InstDir")] = program.absolutePath();
        store->values[QStringLiteral("ExecutionProcessName")] = program.fileName();
        record = dir.filePath(QStringLiteral("starts.jsonl"));
        qputenv("ZT_ORLM_SIM_RECORD", record.toLocal8Bit());
        qputenv("ZT_ORLM_SIM_EXIT_CODE", "0");
        qunsetenv("ZT_ORLM_SIM_WAIT_MS");
    }
    // Clears every variable SetUp or a test set, so one test's exit code or wait cannot reach
    // later tests in the same process.
    void TearDown() override
    {
        qunsetenv("ZT_ORLM_SIM_RECORD");
        qunsetenv("ZT_ORLM_SIM_EXIT_CODE");
        qunsetenv("ZT_ORLM_SIM_WAIT_MS");
    }

    // The store is copied as it stands at this call, so a test must edit store before calling
    // makeService; the base address for "updates.test" gives the prefix seen in kAddressEn.
    OrlmService makeService()
    {
        return OrlmService(OrlmService::baseAddressFor(QStringLiteral("updates.test")),
                           std::make_unique<FakeOrlmStore>(*store), std::make_unique<ProcessRunner>(),
                           std::make_unique<ProcessRunner>(), Logger("test"));
    }

    // The argument lists of every start, in order.
    QList<QStringList> starts() const
    {
        // With no record file (nothing started yet) the list is empty.
        QList<QStringList> result;
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        // Blank lines are skipped, among them the one after the final newline.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList arguments;
            // A line that is not JSON, or has no "arguments" array, becomes an empty argument list
            // rather than an error.
            for (const QJsonValue& v : QJsonDocument::fromJson(line).object().value("arguments").toArray())
                arguments.append(v.toString());
            result.append(arguments);
        }
        return result;
    }

    QTemporaryDir dir;
    QString record;
    // The settings every service made by makeService() gets a copy of.
    std::unique_ptr<FakeOrlmStore> store = std::make_unique<FakeOrlmStore>();
};

// LangId 01 is the code for "en" in the table of EveryDisplayLanguageHasItsCode.
const QString kAddressEn = QStringLiteral("https://updates.test/v1/app/latest?LangId=01&AppId=0111&VerNum=1.02");

} // namespace

TEST_F(OrlmServiceTest, OnlyExitCodeOneMeansANewerVersion)
{
    // Codes 2 and 255 answer false like 0, so only exactly 1 counts as a newer version, not any
    // nonzero code.
    for (const auto& [code, newer] : {std::pair{"0", false}, {"1", true}, {"2", false}, {"255", false}}) {
        qputenv("ZT_ORLM_SIM_EXIT_CODE", code);
        auto service = makeService();
        EXPECT_EQ(waitForTask(service.checkLatestVersion(AppLocale(QStringLiteral("en")), true)), newer) << code;
    }
}

TEST_F(OrlmServiceTest, CheckAndUpdateCommandLines)
{
    qputenv("ZT_ORLM_SIM_EXIT_CODE", "1");
    auto service = makeService();
    ASSERT_TRUE(waitForTask(service.checkLatestVersion(AppLocale(QStringLiteral("en")), false)));
    ASSERT_TRUE(waitForTask(service.checkLatestVersion(AppLocale(QStringLiteral("en")), true)));
    // Starts are counted from the record file, so the loop polls it for up to 5 seconds until all
    // three starts have been written.
    waitForTask(service.openUpdateApp());

    QElapsedTimer clock;
    clock.start();
    while (starts().size() < 3 && clock.elapsed() < 5000)
        QThread::msleep(20);
    // Without the consent flag only /check follows the address; with it /ga:QOMB comes last; the
    // update start has /ga:QOMB but no /check.
    EXPECT_EQ(starts(), (QList<QStringList>{
                            {kAddressEn, "/check"}, {kAddressEn, "/check", "/ga:QOMB"}, {kAddressEn, "/ga:QOMB"}}));
}

TEST_F(OrlmServiceTest, MissingManagerNeverStartsAnything)
{
    // With the program name missing, the check answers false and logs exactly one persistence
    // error, and no process is started.
    store->values.remove(QStringLiteral("ExecutionProcessName"));
    auto service = makeService();
    ErrorLogCapture log;
    EXPECT_FALSE(waitForTask(service.checkLatestVersion(AppLocale(QStringLiteral("en")), true)));
    EXPECT_TRUE(starts().isEmpty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("PersistenceService Error: ", 0), 0u);
}

TEST_F(OrlmServiceTest, ProgramThatCannotStartGivesNoUpdate)
{
    // The name is found in the store but no such program exists, so the start fails with exactly
    // one "Process Error: " line and the answer is false.
    store->values[QStringLiteral("ExecutionProcessName")] = QStringLiteral("no_such_manager");
    auto service = makeService();
    ErrorLogCapture log;
    EXPECT_FALSE(waitForTask(service.checkLatestVersion(AppLocale(QStringLiteral("en")), true)));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Process Error: ", 0), 0u);
}

TEST_F(OrlmServiceTest, DisposeEndsARunningCheck)
{
    qputenv("ZT_ORLM_SIM_EXIT_CODE", "1");
    // The program would wait 20 s and then answer 1 (newer); dispose at 300 ms must end the check
    // with false well inside the 10 s bound.
    qputenv("ZT_ORLM_SIM_WAIT_MS", "20000");
    auto service = makeService();
    QElapsedTimer clock;
    clock.start();
    auto check = service.checkLatestVersion(AppLocale(QStringLiteral("en")), false);
    QTimer::singleShot(300, [&service] { service.dispose(); });
    EXPECT_FALSE(waitForTask(std::move(check)));
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(OrlmLanguageId, EveryDisplayLanguageHasItsCode)
{
    // "in" and "iw" share the codes of "id" and "he"; Hans maps to 08 and Hant, with or without
    // TW, to 09; "eo" and the empty tag fall back to 01, as for "en".
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "00"}, {"en", "01"}, {"fr", "02"}, {"de", "03"},      {"it", "04"},      {"es", "05"},
        {"pt", "06"}, {"ko", "07"}, {"zh", "08"}, {"zh-Hans", "08"}, {"zh-Hant", "09"}, {"zh-Hant-TW", "09"},
        {"nl", "10"}, {"ru", "11"}, {"sv", "12"}, {"no", "13"},      {"fi", "14"},      {"da", "15"},
        {"pl", "16"}, {"cs", "17"}, {"hu", "18"}, {"sl", "19"},      {"tr", "20"},      {"el", "21"},
        {"ca", "22"}, {"th", "23"}, {"ar", "24"}, {"uk", "25"},      {"ro", "26"},      {"id", "27"},
        {"in", "27"}, {"hr", "28"}, {"sk", "29"}, {"bg", "30"},      {"ms", "31"},      {"vi", "32"},
        {"he", "33"}, {"iw", "33"}, {"eo", "01"}, {"", "01"},
    };
    for (const auto& [tag, id] : cases)
        EXPECT_EQ(OrlmService::languageId(AppLocale::fromLanguageTag(QString::fromLatin1(tag))),
                  QString::fromLatin1(id))
            << tag;
}

TEST_F(OrlmServiceTest, UseCasePassesTheSurveyConsent)
{
    qputenv("ZT_ORLM_SIM_EXIT_CODE", "1");
    auto options = std::make_shared<FixedOptions>();
    options->option.isUsageSurvey = true;
    // OrlmUsecase takes ownership of the service, so the service made by value is moved onto the
    // heap.
    auto service = std::make_unique<OrlmService>(makeService());
    OrlmUsecase usecase(std::move(service), options);
    EXPECT_TRUE(waitForTask(usecase.isLatestVerAvailable(AppLocale(QStringLiteral("de")))));
    // One start only: the use case runs a single check, whose address carries LangId=03 for "de"
    // and whose third argument is /ga:QOMB because isUsageSurvey is true.
    ASSERT_EQ(starts().size(), 1);
    EXPECT_EQ(starts()[0].value(0),
              QStringLiteral("https://updates.test/v1/app/latest?LangId=03&AppId=0111&VerNum=1.02"));
    EXPECT_EQ(starts()[0].value(2), QStringLiteral("/ga:QOMB"));
}

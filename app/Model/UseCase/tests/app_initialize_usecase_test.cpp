// First-run checks read what earlier runs stored; every failure leaves the page due, and the
// saves write exactly the values the wizard's answers stand for.
#include "Model/UseCase/app_initialize_usecase.h"
#include "testing/fake_persistence_service.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh settings map that the fixture shares with the fake store. store() plants
// values for the use case to read, and stored() shows what it wrote.
class AppInitializeUseCaseTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    AppInitializeUseCase usecase{std::make_unique<FakePersistenceService>(settings), Logger("test")};

    void store(const char* name, QVariant value) { settings->values[QString::fromLatin1(name)] = value; }
    QVariant stored(const char* name) const { return settings->values.value(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(AppInitializeUseCaseTest, FreshAccountMakesEveryCheckDue)
{
    EXPECT_TRUE(waitForTask(usecase.checkPrivacyStatement()));
    EXPECT_TRUE(waitForTask(usecase.checkUsageSurveyAnswered()));
    EXPECT_TRUE(waitForTask(usecase.checkSaveFolderPath()));
    // With nothing stored, the usage survey is not allowed, which is the opposite sense of the
    // three checks above.
    EXPECT_FALSE(waitForTask(usecase.getUsageSurveyParam()));
}

TEST_F(AppInitializeUseCaseTest, StoredValuesSettleTheChecks)
{
    struct Case {
        quint32 privacy;
        quint32 survey;
        QString folder;
        bool privacyDue, surveyDue, folderDue;
    };
    // Each row stores all three values. A check is due only when its version is 0 or the folder
    // string is empty.
    const Case cases[] = {
        {1, 1, QStringLiteral("C:\\Docs"), false, false, false},
        {0, 0, QStringLiteral("C:\\Docs"), true, true, false},
        {1, 1, QString(), false, false, true},            // stored but empty
        {7, 2, QStringLiteral("x"), false, false, false}, // any version above 0 counts
    };
    // The same use case handles every row and each row overwrites the last, so the checks must
    // read the store on every call rather than cache.
    for (const Case& c : cases) {
        store("LastCheckedPrivacyStatementVersion", QVariant::fromValue(c.privacy));
        store("LastResearchUsageSituationVersion", QVariant::fromValue(c.survey));
        store("AnnotationFileFolderPath", c.folder);
        EXPECT_EQ(waitForTask(usecase.checkPrivacyStatement()), c.privacyDue) << c.privacy;
        EXPECT_EQ(waitForTask(usecase.checkUsageSurveyAnswered()), c.surveyDue) << c.survey;
        EXPECT_EQ(waitForTask(usecase.checkSaveFolderPath()), c.folderDue) << c.folder.toStdString();
    }
}

TEST_F(AppInitializeUseCaseTest, UnreadableValuesAreDueAndLoggedAsErrors)
{
    // A string where a DWORD belongs (and the reverse) fails the read with a general failure.
    store("LastCheckedPrivacyStatementVersion", QStringLiteral("1"));
    store("AnnotationFileFolderPath", QVariant::fromValue(quint32(1)));
    // ErrorLogCapture collects the error lines logged while it lives. The two type mismatches must
    // give exactly two.
    ErrorLogCapture log;
    EXPECT_TRUE(waitForTask(usecase.checkPrivacyStatement()));
    EXPECT_TRUE(waitForTask(usecase.checkSaveFolderPath()));
    EXPECT_EQ(log.lines.size(), 2u);
    // A missing value is a first run, not an error.
    EXPECT_TRUE(waitForTask(usecase.checkUsageSurveyAnswered()));
    // The count stays at 2, so the missing survey version was due but was not logged as an error.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(AppInitializeUseCaseTest, UsageSurveyIsAllowedOnlyByExactlyOne)
{
    // Only a stored 1 allows the survey, and 0 and 2 both read as not allowed.
    for (const auto& [value, allowed] : {std::pair{0u, false}, {1u, true}, {2u, false}}) {
        store("ResearchUsageSituation", QVariant::fromValue(quint32(value)));
        EXPECT_EQ(waitForTask(usecase.getUsageSurveyParam()), allowed) << value;
    }
}

// Each save is checked by what reaches the store. Versions are written as 1, the resident flag
// true as 1, and strings exactly as given.
TEST_F(AppInitializeUseCaseTest, SavesWriteTheAnswers)
{
    waitForTask(usecase.savePrivacyStatementVer());
    waitForTask(usecase.saveUsageSurveyAnsweredParam(false));
    waitForTask(usecase.saveUsageSurverAnsweredVer());
    waitForTask(usecase.saveIsResident(true));
    waitForTask(usecase.saveSaveFolderPath(QStringLiteral("D:\\Boards")));
    waitForTask(usecase.saveCurrentAppVersion(QStringLiteral("1.02")));
    EXPECT_EQ(stored("LastCheckedPrivacyStatementVersion").toUInt(), 1u);
    // The survey answer must be stored as an unsigned integer rather than a bool, with false
    // written as 0.
    EXPECT_EQ(stored("ResearchUsageSituation").typeId(), QMetaType::UInt);
    EXPECT_EQ(stored("ResearchUsageSituation").toUInt(), 0u);
    EXPECT_EQ(stored("LastResearchUsageSituationVersion").toUInt(), 1u);
    EXPECT_EQ(stored("ResidentApp").toUInt(), 1u);
    EXPECT_EQ(stored("AnnotationFileFolderPath").toString(), u"D:\\Boards");
    EXPECT_EQ(stored("CurrentAppVersion").toString(), u"1.02");
}

TEST_F(AppInitializeUseCaseTest, FailedSavesAreLoggedAndSwallowed)
{
    // With writes failing, both saves must return normally, log one error each and leave the store
    // empty.
    settings->failWrites = true;
    ErrorLogCapture log;
    EXPECT_NO_THROW(waitForTask(usecase.savePrivacyStatementVer()));
    EXPECT_NO_THROW(waitForTask(usecase.saveCurrentAppVersion(QStringLiteral("1.02"))));
    ASSERT_EQ(log.lines.size(), 2u);
    // rfind at position 0 checks that the second logged line begins with this text.
    EXPECT_EQ(log.lines[1].rfind("Failed to store CurrentAppVersion", 0), 0u);
    EXPECT_TRUE(settings->values.isEmpty());
}

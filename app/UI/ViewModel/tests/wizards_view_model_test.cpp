// The first-run state over a settings store: what a start finds due, and each answer stored
// before its page's flag clears.
#include "Model/UseCase/app_initialize_usecase.h"
#include "UI/ViewModel/wizards_view_model.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// Notes the order of the writes, and what was stored when the state changed.
class RecordingStore : public FakePersistenceService {
public:
    // Logs each save as name=value before passing it on to the fake store.
    RecordingStore(std::shared_ptr<FakeSettings> settings, QStringList* writes)
        : FakePersistenceService(settings), _writes(writes)
    {
    }
    QCoro::Task<> saveIntDataLocal(QString name, qint64 value) override
    {
        _writes->append(name + QLatin1Char('=') + QString::number(value));
        return FakePersistenceService::saveIntDataLocal(name, value);
    }
    QCoro::Task<> saveStrDataLocal(QString name, QString value) override
    {
        _writes->append(name + QLatin1Char('=') + value);
        return FakePersistenceService::saveStrDataLocal(name, value);
    }

private:
    QStringList* _writes;
};

// The model runs over a recording store. closes counts calls to the close callback, and the
// listener records how many writes preceded each state change.
class WizardsViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    QStringList writes;
    int closes = 0;
    WizardsViewModel model{
        std::make_shared<AppInitializeUseCase>(std::make_unique<RecordingStore>(settings, &writes), Logger("test")),
        [this] { ++closes; }};
    // Writes already made each time the state changed.
    QList<int> writesAtChange;
    Subscription subscription;

    void SetUp() override
    {
        // Comparing the write count at each change checks that an answer is stored before its
        // page's flag clears.
        subscription = model.addListener([this](const WizardsState&) { writesAtChange.append(int(writes.size())); });
    }
};

} // namespace

TEST_F(WizardsViewModelTest, FreshAccountShowsEveryPage)
{
    waitForTask(model.initialize());
    // A default WizardsState has every page due, and it is not done.
    EXPECT_EQ(model.state(), WizardsState{});
    EXPECT_FALSE(model.state().isDone());
}

TEST_F(WizardsViewModelTest, SettledStatementAndSurveyWithEmptyFolderLeadToTheKeepRunningPage)
{
    settings->values[QStringLiteral("LastCheckedPrivacyStatementVersion")] = QVariant::fromValue(quint32(1));
    settings->values[QStringLiteral("LastResearchUsageSituationVersion")] = QVariant::fromValue(quint32(1));
    settings->values[QStringLiteral("AnnotationFileFolderPath")] = QString();
    waitForTask(model.initialize());
    // The statement and survey flags are off; the keep-running and save-location flags stay on
    // because the folder path is empty.
    EXPECT_EQ(model.state(), (WizardsState{false, false, true, true}));
}

TEST_F(WizardsViewModelTest, EverythingSettledIsDone)
{
    settings->values[QStringLiteral("LastCheckedPrivacyStatementVersion")] = QVariant::fromValue(quint32(1));
    settings->values[QStringLiteral("LastResearchUsageSituationVersion")] = QVariant::fromValue(quint32(1));
    settings->values[QStringLiteral("AnnotationFileFolderPath")] = QStringLiteral("/home/u/Boards");
    waitForTask(model.initialize());
    EXPECT_TRUE(model.state().isDone());
}

TEST_F(WizardsViewModelTest, AnswersAreStoredBeforeTheirFlagClears)
{
    waitForTask(model.initialize());
    writesAtChange.clear();

    waitForTask(model.agreePrivacyStatement());
    waitForTask(model.agreeUsageSurvey(false));
    waitForTask(model.selectResident(true));
    waitForTask(model.selectSaveLocation(QStringLiteral("/home/u/Boards")));

    // Declining the survey stores its value before its version.
    EXPECT_EQ(writes, (QStringList{"LastCheckedPrivacyStatementVersion=1", "ResearchUsageSituation=0",
                                   "LastResearchUsageSituationVersion=1", "ResidentApp=1",
                                   "AnnotationFileFolderPath=/home/u/Boards"}));
    // Privacy clears after 1 write, the survey after 3 (value and version), keep running after 4,
    // and the folder after 5.
    EXPECT_EQ(writesAtChange, (QList<int>{1, 3, 4, 5}));
    EXPECT_TRUE(model.state().isDone());
    EXPECT_FALSE(model.state().showResidentAppView);
}

TEST_F(WizardsViewModelTest, DisagreeClosesTheWindowAndStoresNothing)
{
    waitForTask(model.initialize());
    // Disagreeing calls the close callback once and keeps the statement page due.
    waitForTask(model.disagreePrivacyStatement());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_TRUE(model.state().showPrivacyStatementView);
}

TEST_F(WizardsViewModelTest, FailedSaveStillAdvancesAndTheNextStartAsksAgain)
{
    // Every save fails, yet agreeing still clears the flag. A new model over the same settings
    // finds the statement due again.
    settings->failWrites = true;
    waitForTask(model.initialize());
    waitForTask(model.agreePrivacyStatement());
    EXPECT_FALSE(model.state().showPrivacyStatementView);

    WizardsViewModel nextStart(
        std::make_shared<AppInitializeUseCase>(std::make_unique<FakePersistenceService>(settings), Logger("test")),
        [] {});
    waitForTask(nextStart.initialize());
    EXPECT_TRUE(nextStart.state().showPrivacyStatementView);
}

// Recent tags: the stored list's rules, its file form, and the analytics report of a confirm.
#include "Model/Gateway/tag_history_io.h"
#include "Model/UseCase/tag_history_usecase.h"
#include "UI/ViewModel/tag_history_manager.h"
#include "testing/fake_analytics.h"
#include "testing/fake_support_directory_io.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// Analytics runs over a fake use case. makeManager builds a fresh manager stack over the same
// FakeFileState, so each new manager reads what the previous one wrote.
class TagHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        analytics = std::make_shared<GoogleAnalyticsManager>([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = useCase;
            d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
            return d;
        });
        waitForTask(analytics->initialize());
    }

    std::unique_ptr<TagHistoryManager> makeManager()
    {
        return std::make_unique<TagHistoryManager>(std::make_unique<TagHistoryUseCase>(std::make_unique<TagHistoryIO>(
                                                       std::make_unique<FakeSupportDirectoryIO>(file), Logger("test"))),
                                                   analytics);
    }

    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    std::shared_ptr<FakeAnalyticsUseCase> useCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
};

TEST_F(TagHistoryTest, AConfirmedTagMovesFirstAndIsReportedAgainstTheListBeforeIt)
{
    // Ids run 1 to 3 in list order.
    file->content = R"([{"name":"room2","id":1},{"name":"math","id":2},{"name":"lab","id":3}])";
    auto manager = makeManager();
    EXPECT_EQ(waitForTask(manager->init()), (QStringList{"room2", "math", "lab"}));
    EXPECT_EQ(waitForTask(manager->onConfirmTag("math")), (QStringList{"math", "room2", "lab"}));
    // After the move, ids are renumbered from 1 in the new order.
    EXPECT_EQ(*file->content, R"([{"name":"math","id":1},{"name":"room2","id":2},{"name":"lab","id":3}])");
    ASSERT_EQ(useCase->named("TagName").size(), 1);
    // Reported against the list before the confirm: tag length 4, 3 tags before it, and
    // HistoryInput because "math" was already listed. The connection state comes last.
    EXPECT_EQ(useCase->named("TagName")[0].params, (QStringList{"4", "3", "HistoryInput", "Disconnected"}));
}

TEST_F(TagHistoryTest, TheEleventhTagDropsTheOldestAndTheEmptyTagIsATag)
{
    auto manager = makeManager();
    EXPECT_TRUE(waitForTask(manager->init()).isEmpty());
    // A missing file is created with empty content, and init gives no tags.
    EXPECT_EQ(file->content, QString()) << "a missing file is created empty";
    // t1 to t10 fill the list. The empty tag is the 11th, so t1 drops out and t2 becomes the
    // oldest.
    for (int i = 1; i <= 10; ++i)
        waitForTask(manager->onConfirmTag(QString("t%1").arg(i)));
    const QStringList names = waitForTask(manager->onConfirmTag(QString()));
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names.first(), QString());
    EXPECT_EQ(names.last(), "t2");
    const auto stored = nlohmann::ordered_json::parse(file->content->toStdString());
    // Stored ids run 1 to 10 in list order.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stored[i]["id"], i + 1);
    // Length 0 and 10 tags before it, with DirectInput because the empty tag was not in the list.
    EXPECT_EQ(useCase->named("TagName").last().params.mid(0, 3), (QStringList{"0", "10", "DirectInput"}));
}

TEST_F(TagHistoryTest, DamagedFilesGiveNoTagsAndTheNextConfirmRewritesThem)
{
    // Nested far deeper than any tag file: damaged, not followed down.
    const std::string deep = R"([{"name":"a","id":1,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}]";
    // Not an array, an array of non-objects, not JSON, a missing id, a name that is not a string,
    // and nesting deeper than the reader follows.
    const std::string damaged[] = {"{}", "[1,2]", "not json", R"([{"name":"a"}])", R"([{"name":3,"id":1}])", deep};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 40));
        file->content = QString::fromStdString(text);
        auto manager = makeManager();
        EXPECT_TRUE(waitForTask(manager->init()).isEmpty());
        waitForTask(manager->onConfirmTag("x"));
        // The rewrite holds only the new tag, with id 1.
        EXPECT_EQ(*file->content, R"([{"name":"x","id":1}])");
    }
    // A fractional id is still accepted and its tag is kept.
    file->content = R"([{"name":"a","id":1.9}])";
    EXPECT_EQ(waitForTask(makeManager()->init()), QStringList{"a"});
}

TEST(TagForbiddenCharacters, EachOfTheElevenIsRefusedAndNothingElse)
{
    // The eleven refused characters, each tested after an ordinary prefix.
    for (const QChar c : QStringLiteral("*/\"<>:\\\u00A5.?|"))
        EXPECT_TRUE(TagHistoryManager::containsForbiddenCharacter(QString("ab") + c)) << QString(c).toStdString();
    // Spaces, hyphen, underscore, brackets and non-ASCII letters are allowed.
    EXPECT_FALSE(TagHistoryManager::containsForbiddenCharacter(QStringLiteral("Raum 2-b_[x] ü 日本")));
}

} // namespace

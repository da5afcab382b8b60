// The tag field: each forbidden character refused with the tooltip, the recent tags offered on
// focus and chosen with a press, and Enter confirming, storing and handing on the tag.
#include "Model/Gateway/tag_history_io.h"
#include "Model/UseCase/tag_history_usecase.h"
#include "UI/Widget/tag_text_field.h"
#include "testing/fake_analytics.h"
#include "testing/fake_support_directory_io.h"
#include "testing/simulated_engine.h"
#include "testing/widget_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QTest>

namespace {

// Fixture for one TagTextField over an in-memory history file. Each test calls open first, and
// TearDown drains the background tasks so that no history write outlives the fixture.
class TagTextFieldTest : public ::testing::Test {
protected:
    // Stores the given text as the history file's content, builds the field, and then blocks until
    // the field reports exactly expectedTags recent tags. A test must therefore set expectedTags
    // before calling open: for example, three stored entries need expectedTags 3, or the wait
    // times out.
    void open(const char* stored)
    {
        file->content = QString::fromUtf8(stored);
        // The manager reads and writes the shared FakeFileState through the IO chain, so a test
        // can inspect file->content after a tag is confirmed.
        auto manager =
            std::make_shared<TagHistoryManager>(std::make_unique<TagHistoryUseCase>(std::make_unique<TagHistoryIO>(
                                                    std::make_unique<FakeSupportDirectoryIO>(file), Logger("test"))),
                                                fakeAnalyticsManager());
        edit = new QLineEdit;
        // The confirm callback appends each handed-on tag to confirmed. The field is parented to
        // window, which deletes it.
        field = new TagTextField(
            edit, [this](QString tag) { confirmed.append(tag); }, manager, tasks, window.get());
        auto* other = new QLineEdit(window.get());
        other->move(0, 300);
        field->move(20, 400);
        field->resize(150, 32);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return field->recentTags().size() == expectedTags; }));
    }
    // Waits for every pending background task, so history writes started by the test finish before
    // the fixture's members go away.
    void TearDown() override { waitForTask(tasks->waitForAll()); }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    QLineEdit* edit = nullptr;
    TagTextField* field = nullptr;
    QStringList confirmed;
    // The number of recent tags open waits for; 0 matches an empty history.
    int expectedTags = 0;
};

} // namespace

TEST_F(TagTextFieldTest, EachForbiddenCharacterIsRefusedWithTheTooltip)
{
    open("");
    // Each character is typed after a fresh "a", so the field must refuse it, keep the text "a"
    // and keep the cursor after it.
    for (const QChar c : QStringLiteral("*/\"<>:\\\u00A5.?|")) {
        edit->setFocus();
        edit->setText(QStringLiteral("a"));
        // setText does not emit textEdited, so the test emits it by hand to give the field "a" as
        // the last typed text.
        emit edit->textEdited(QStringLiteral("a"));
        QTest::keyClicks(edit, QString(c));
        EXPECT_EQ(edit->text(), QStringLiteral("a")) << "refused: " << QString(c).toStdString();
        EXPECT_EQ(edit->cursorPosition(), 1);
        ASSERT_NE(field->messageTooltip(), nullptr);
        EXPECT_EQ(field->messageTooltip()->text(),
                  QStringLiteral("Cannot use the following characters.\n\\ \u00A5 / : * ? \" < > | ."));
    }
    // Measured from here, the tooltip's 2 s can only have been cut short: one that went at once
    // goes within the first half.
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(waitUntil([&] { return field->messageTooltip() == nullptr; }, 5 * TagTextField::kTooltipMs))
        << "gone after 2 seconds";
    // Half of kTooltipMs is the floor: a tooltip hidden straight after the last refusal would
    // vanish well before it.
    EXPECT_GE(shown.elapsed(), TagTextField::kTooltipMs / 2);
    edit->clear();
    // Makes the empty text the last typed one, which the pasted text below must fall back to.
    emit edit->textEdited(QString());
    edit->insert(QStringLiteral("ab/c"));
    EXPECT_EQ(edit->text(), QString()) << "a pasted text with a slash is undone as a whole";
    // Seventeen letters are typed and sixteen kept, so the field caps a tag at 16 characters.
    QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(edit->text().size(), 16);
}

// Typing and Return should hand the tag on, put it into the recent tags, switch the field to its
// confirmed look and, later, write it to the file.
TEST_F(TagTextFieldTest, EnterConfirmsStoresAndHandsOnTheTag)
{
    open("");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("math"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !confirmed.isEmpty(); }));
    EXPECT_EQ(confirmed, QStringList{"math"});
    EXPECT_EQ(field->recentTags(), QStringList{"math"});
    EXPECT_TRUE(field->isConfirmedLook());
    // The history write happens in the background, so the file's content is polled rather than
    // read once.
    ASSERT_TRUE(waitUntil([&] { return file->content && file->content->contains("math"); }));
}

TEST_F(TagTextFieldTest, FocusOffersTheRecentTagsAndAPressChoosesOne)
{
    // Six stored tags, one more than the five rows the list shows at once.
    expectedTags = 6;
    open(
        R"([{"name":"t1","id":1},{"name":"t2","id":2},{"name":"t3","id":3},{"name":"t4","id":4},{"name":"t5","id":5},{"name":"lab","id":6}])");
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->historyList() != nullptr; }));
    auto* list = static_cast<QScrollArea*>(field->historyList());
    // Rows are 28 px high, so a list capped at five rows is 140 px tall and the sixth row needs
    // scrolling.
    EXPECT_EQ(list->height(), 5 * 28) << "five rows show, the rest scroll";
    QLabel* lab = nullptr;
    for (auto* row : list->widget()->findChildren<QLabel*>())
        if (row->text() == QStringLiteral("lab"))
            lab = row;
    ASSERT_NE(lab, nullptr);
    // A press, not a full click, is what chooses a row.
    QTest::mousePress(lab, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !confirmed.isEmpty(); }));
    EXPECT_EQ(confirmed, QStringList{"lab"});
    EXPECT_EQ(field->recentTags().first(), QStringLiteral("lab"));
    ASSERT_TRUE(waitUntil([&] { return field->historyList() == nullptr; }));

    // "?" is refused, and the text falls back to the last typed text, which is empty because "lab"
    // came from the list.
    QTest::keyClicks(edit, QStringLiteral("?"));
    EXPECT_EQ(edit->text(), QString()) << "back to the last text the user typed, not to the chosen tag";
}

TEST_F(TagTextFieldTest, TheRecentTagsAreChosenByKeysAlone)
{
    expectedTags = 3;
    open(R"([{"name":"room2","id":1},{"name":"math","id":2},{"name":"lab","id":3}])");
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Tag"));
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->historyList() != nullptr; }));
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return field->historyList() == nullptr; })) << "Escape closes the list";
    EXPECT_TRUE(edit->hasFocus());
    // The ASSERT runs with no wait, so Down must open the list synchronously.
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_NE(field->historyList(), nullptr) << "Down opens it again";
    // With the rows room2, math and lab, the three Downs reach lab and the Up steps back to math,
    // which Return confirms.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_TRUE(edit->hasFocus()) << "the focus stays in the field while the keys walk the list";
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !confirmed.isEmpty(); }));
    EXPECT_EQ(confirmed, QStringList{"math"}) << "down to lab (the end), up to math";
    EXPECT_EQ(edit->text(), QStringLiteral("math"));
    EXPECT_EQ(field->recentTags().first(), QStringLiteral("math"));
}

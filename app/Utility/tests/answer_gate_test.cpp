// Waits on dialogs that their asker may stop waiting for, the exit above all, whatever the user does.
#include "Utility/answer_gate.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A dialog that stays open until the test answers it.
QCoro::Task<int> dialogUntil(std::shared_ptr<AsyncEvent> answered, int answer, bool& shown)
{
    shown = true;
    co_await answered->wait();
    co_return answer;
}

// Waiters resume through the event loop.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QCoro::Task<> collect(QCoro::Task<std::optional<int>> wait, std::optional<std::optional<int>>& result)
{
    result = co_await std::move(wait);
}

TEST(AnswerGate, AnAnswerGivenBeforeTheExitPassesThrough)
{
    AnswerGate gate{Logger("gate")};
    const auto answered = std::make_shared<AsyncEvent>();
    bool shown = false;
    std::optional<std::optional<int>> result;
    auto waiting = collect(gate.answer(dialogUntil(answered, 0, shown)), result);
    EXPECT_TRUE(shown);
    settle();
    EXPECT_FALSE(result.has_value()) << "waits for the user";
    answered->set();
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::optional<int>(0));
}

TEST(AnswerGate, TheExitEndsEveryWaitAndLaterOnesAtOnce)
{
    AnswerGate gate{Logger("gate")};
    const auto answered = std::make_shared<AsyncEvent>();
    bool firstShown = false, secondShown = false;
    std::optional<std::optional<int>> first, second, third;
    auto firstWait = collect(gate.answer(dialogUntil(answered, 0, firstShown)), first);
    auto secondWait = collect(gate.answer(dialogUntil(answered, 0, secondShown)), second);
    gate.close();
    settle();
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(*first, std::nullopt);
    EXPECT_EQ(*second, std::nullopt);

    bool thirdShown = false;
    auto thirdWait = collect(gate.answer(dialogUntil(answered, 0, thirdShown)), third);
    ASSERT_TRUE(third.has_value());
    EXPECT_TRUE(thirdShown) << "the dialog is still shown; only the wait ends";
    EXPECT_EQ(*third, std::nullopt);

    // The user answers the dialogs left open; nothing waits for them any more.
    answered->set();
    settle();
    EXPECT_EQ(*first, std::nullopt);
}

TEST(AnswerGate, ClosedTellsWhetherTheUserClosedTheDialog)
{
    AnswerGate gate{Logger("gate")};
    EXPECT_TRUE(waitForTask(gate.closed([]() -> QCoro::Task<> { co_return; }())));
    gate.close();
    const auto never = std::make_shared<AsyncEvent>();
    EXPECT_FALSE(
        waitForTask(gate.closed([](std::shared_ptr<AsyncEvent> e) -> QCoro::Task<> { co_await e->wait(); }(never))));
    never->set();
}

} // namespace

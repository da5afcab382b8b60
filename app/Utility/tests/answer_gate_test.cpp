// Waits on dialogs that their asker may stop waiting for, the exit above all, whatever the user does.
#include "Utility/answer_gate.h"
#include "testing/awaited_answer.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A dialog that stays open until the test answers it; notes that it was shown and that it
// ran to its end once answered.
struct Dialog {
    // Shared so that open() can hold its own reference across its suspension; the test's set()
    // stands for the user answering.
    std::shared_ptr<AsyncEvent> answered = std::make_shared<AsyncEvent>();
    bool shown = false;
    bool finished = false;

    // Returns the asker the gate takes: each call opens the dialog and yields a task that ends
    // with answer once the event is set.
    std::function<QCoro::Task<int>()> asking(int answer)
    {
        return [this, answer] { return open(answer); };
    }

private:
    // Sets shown before its first suspension, which the tests check right after asking; finished
    // is set only after the event fires, even when nothing awaits the result any more.
    QCoro::Task<int> open(int answer)
    {
        shown = true;
        // A copy of the shared pointer, so the coroutine frame keeps the event alive while it is
        // suspended.
        const auto event = answered;
        co_await event->wait();
        finished = true;
        co_return answer;
    }
};

TEST(AnswerGate, AnAnswerGivenBeforeTheExitPassesThrough)
{
    AnswerGate gate{Logger("gate")};
    Dialog dialog;
    // An empty outer optional means the wait has not ended; an inner nullopt means it ended
    // without an answer, and a value is the user's answer.
    std::optional<std::optional<int>> result;
    auto waiting = collect(gate.answer(dialog.asking(7)), result);
    EXPECT_TRUE(dialog.shown);
    settle();
    EXPECT_FALSE(result.has_value()) << "waits for the user";
    dialog.answered->set();
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::optional<int>(7));
}

TEST(AnswerGate, TheExitEndsEveryWaitAndAsksNothingMoreUntilReopened)
{
    AnswerGate gate{Logger("gate")};
    Dialog first, second, third, fourth;
    std::optional<std::optional<int>> firstResult, secondResult, thirdResult, fourthResult;
    auto firstWait = collect(gate.answer(first.asking(1)), firstResult);
    auto secondWait = collect(gate.answer(second.asking(2)), secondResult);
    // Closing ends both pending waits with no answer, although their dialogs stay open.
    gate.close();
    settle();
    ASSERT_TRUE(firstResult.has_value() && secondResult.has_value());
    EXPECT_EQ(*firstResult, std::nullopt);
    EXPECT_EQ(*secondResult, std::nullopt);

    auto thirdWait = collect(gate.answer(third.asking(3)), thirdResult);
    ASSERT_TRUE(thirdResult.has_value()) << "a closed gate answers at once";
    EXPECT_EQ(*thirdResult, std::nullopt);
    EXPECT_FALSE(third.shown) << "and opens no dialog";

    // The user answers the dialogs left open: they run to their end, and nothing waits for them.
    first.answered->set();
    second.answered->set();
    settle();
    EXPECT_TRUE(first.finished && second.finished);

    gate.reopen();
    auto fourthWait = collect(gate.answer(fourth.asking(4)), fourthResult);
    EXPECT_TRUE(fourth.shown);
    settle();
    EXPECT_FALSE(fourthResult.has_value()) << "a reopened gate waits for the answer again";
    fourth.answered->set();
    settle();
    EXPECT_EQ(fourthResult, std::optional<std::optional<int>>(4));
}

TEST(AnswerGate, AReleaseEndsOnlyTheWaitsOpenAtThatMoment)
{
    AnswerGate gate{Logger("gate")};
    Dialog before, after;
    std::optional<std::optional<int>> beforeResult, afterResult;
    auto beforeWait = collect(gate.answer(before.asking(1)), beforeResult);
    // Release ends only the wait on before; after is still shown and waited for until it is
    // answered.
    gate.release();
    auto afterWait = collect(gate.answer(after.asking(2)), afterResult);
    settle();
    ASSERT_TRUE(beforeResult.has_value());
    EXPECT_EQ(*beforeResult, std::nullopt);
    EXPECT_FALSE(afterResult.has_value());
    after.answered->set();
    settle();
    EXPECT_EQ(afterResult, std::optional<std::optional<int>>(2));
    // Answering the abandoned dialog lets its coroutine, which refers to before, run to its end
    // while before still exists.
    before.answered->set();
    settle();
}

TEST(AnswerGate, ADialogThatFailsEndsItsWaitWithoutAnAnswer)
{
    // Whatever it throws, a standard error or anything else.
    struct FailCase {
        const char* name;
        std::function<void()> fail;
    };
    const FailCase cases[] = {
        {"standard error", [] { throw std::runtime_error("the dialog could not be built"); }},
        {"other throw", [] { throw 42; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerGate gate{Logger("gate")};
        // Sleeps first, so the failure happens after the dialog has suspended rather than during
        // the call that starts it.
        const auto failing = [&c]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            c.fail();
            co_return 0;
        };
        std::optional<std::optional<int>> result;
        auto waiting = collect(gate.answer<int>(failing), result);
        // The timer needs the event loop, so the test spins it for up to 2000 ms until the wait
        // ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000)) << "the wait ends";
        EXPECT_EQ(*result, std::nullopt);

        // Asking itself fails, before any dialog runs.
        const auto failingAtOnce = [&c]() -> QCoro::Task<> {
            c.fail();
            return []() -> QCoro::Task<> { co_return; }();
        };
        EXPECT_FALSE(waitForTask(gate.closed(failingAtOnce)));
    }
}

TEST(AnswerGate, ClosedTellsWhetherTheUserClosedTheDialog)
{
    AnswerGate gate{Logger("gate")};
    // A dialog that ends on its own counts as closed by the user.
    EXPECT_TRUE(waitForTask(gate.closed([]() -> QCoro::Task<> { co_return; })));
    const auto never = std::make_shared<AsyncEvent>();
    std::optional<bool> closedByUser;
    // The coroutine takes its references as parameters rather than captures, because the captures
    // of a temporary lambda are gone once it first suspends.
    auto waiting = [](AnswerGate& g, AsyncEvent& e, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await g.closed([&e] { return e.wait(); });
    }(gate, *never, closedByUser);
    settle();
    EXPECT_FALSE(closedByUser.has_value()) << "waits for the user";
    gate.close();
    settle();
    // Closing the gate ends the wait with false, meaning the user did not close the dialog.
    EXPECT_EQ(closedByUser, std::optional<bool>(false));
    // Lets the abandoned wait finish while never and gate still exist.
    never->set();
    settle();
}

} // namespace

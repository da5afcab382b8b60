// The question about a changed certificate key, passed on to the screens' handler.
#include "Model/Driver/certificate_key_change_prompt.h"
#include "testing/awaited_answer.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// With no handler set, a changed key is refused at once.
TEST(CertificateKeyChangePrompt, WithoutScreensTheKeyIsRefused)
{
    CertificateKeyChangePrompt prompt{Logger("prompt")};
    EXPECT_FALSE(waitForTask(prompt.acceptChangedKey("127.0.0.5")));
}

// The handler records each address it is asked about and when it finishes, and it waits on one
// shared event for the user's answer.
TEST(CertificateKeyChangePrompt, AWithdrawnRunAsksNothingMoreAndTheNextRunAsksAgain)
{
    CertificateKeyChangePrompt prompt{Logger("prompt")};
    const auto answered = std::make_shared<AsyncEvent>();
    QStringList asked;
    QStringList finished;
    prompt.setHandler([answered, &asked, &finished](QString address) -> QCoro::Task<bool> {
        asked.append(address);
        co_await answered->wait();
        finished.append(address);
        co_return true;
    });

    std::optional<bool> open;
    auto openWait = collect(prompt.acceptChangedKey("127.0.0.5"), open);
    settle();
    EXPECT_FALSE(open.has_value()) << "waits for the user";
    // withdraw answers the waiting request with false without waiting for its handler, which is
    // still blocked on answered.
    prompt.withdraw();
    settle();
    EXPECT_EQ(open, std::optional<bool>(false));

    // A request of the ended run that was still under way raises its question now.
    std::optional<bool> late;
    auto lateWait = collect(prompt.acceptChangedKey("127.0.0.5"), late);
    settle();
    EXPECT_EQ(late, std::optional<bool>(false)) << "refused at once";
    EXPECT_EQ(asked, QStringList{"127.0.0.5"}) << "without asking";

    // allow lifts the refusal. The withdrawn handler run is still waiting on the same event.
    prompt.allow();
    std::optional<bool> next;
    auto nextWait = collect(prompt.acceptChangedKey("127.0.0.6"), next);
    settle();
    EXPECT_FALSE(next.has_value()) << "the next run's question waits for its answer";
    // One set wakes both handler runs, the withdrawn one and the new one, which is why finished
    // equals asked.
    answered->set();
    settle();
    EXPECT_EQ(next, std::optional<bool>(true));
    EXPECT_EQ(asked, (QStringList{"127.0.0.5", "127.0.0.6"}));
    EXPECT_EQ(finished, asked) << "the withdrawn dialog ran on to its end";
}

} // namespace

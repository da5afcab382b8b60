// The question about a changed certificate key, passed on to the screens' handler.
#include "Model/Driver/certificate_key_change_prompt.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Waiters resume through the event loop.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QCoro::Task<> collect(QCoro::Task<bool> question, std::optional<bool>& answer)
{
    answer = co_await std::move(question);
}

TEST(CertificateKeyChangePrompt, WithoutScreensTheKeyIsRefused)
{
    CertificateKeyChangePrompt prompt{Logger("prompt")};
    EXPECT_FALSE(waitForTask(prompt.acceptChangedKey("10.0.0.5")));
}

TEST(CertificateKeyChangePrompt, AWithdrawnQuestionIsRefusedAndALaterOneWaitsForItsAnswerAgain)
{
    CertificateKeyChangePrompt prompt{Logger("prompt")};
    const auto answered = std::make_shared<AsyncEvent>();
    QStringList asked;
    prompt.setHandler([answered, &asked](QString address) -> QCoro::Task<bool> {
        asked.append(address);
        co_await answered->wait();
        co_return true;
    });

    std::optional<bool> first;
    auto firstWait = collect(prompt.acceptChangedKey("10.0.0.5"), first);
    settle();
    EXPECT_FALSE(first.has_value()) << "waits for the user";
    prompt.withdraw();
    settle();
    EXPECT_EQ(first, std::optional<bool>(false));

    std::optional<bool> second;
    auto secondWait = collect(prompt.acceptChangedKey("10.0.0.6"), second);
    settle();
    EXPECT_FALSE(second.has_value()) << "a question after the withdrawal waits again";
    answered->set();
    settle();
    EXPECT_EQ(second, std::optional<bool>(true));
    EXPECT_EQ(first, std::optional<bool>(false)) << "the late answer does not reach the withdrawn question";
    EXPECT_EQ(asked, (QStringList{"10.0.0.5", "10.0.0.6"}));
}

} // namespace

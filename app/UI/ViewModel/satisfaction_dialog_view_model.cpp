/*
 * Holds the survey answer in a notifier and stores its flags through the use case when Send or
 * Close is pressed. The two helpers take the use case by value, so each store keeps it alive for
 * as long as the store runs. Send stores both flags and reports the score; Close stores only the
 * do-not-show flag.
 */
#include "UI/ViewModel/satisfaction_dialog_view_model.h"

#include "UI/ViewModel/google_analytics_manager.h"

namespace {

QCoro::Task<> saveNotShow(std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> usecase, bool doNotShow)
{
    co_await usecase->saveNotShowSatisfactionSurveyDialogFlag(doNotShow);
}

QCoro::Task<> saveAnswered(std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> usecase)
{
    co_await usecase->saveAnsweredSatisfactionSurveyFlag();
}

} // namespace

SatisfactionDialogViewModel::SatisfactionDialogViewModel(std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> usecase,
                                                         std::shared_ptr<GoogleAnalyticsManager> analytics)
    : _usecase(std::move(usecase)), _analytics(std::move(analytics))
{
}

void SatisfactionDialogViewModel::OnSatisfactionIconPressed(int score)
{
    // Choosing a level keeps the do-not-show box as it was.
    _answer.setState({score, _answer.state().doNotShow});
}

void SatisfactionDialogViewModel::setDoNotShow(bool doNotShow)
{
    _answer.setState({_answer.state().score, doNotShow});
}

void SatisfactionDialogViewModel::pressSendButton()
{
    const SatisfactionAnswer answer = _answer.state();
    // Without a chosen level, Send does nothing: no flag is stored and no event is sent.
    if (!answer.canSend())
        return;
    // The two stores run as separate tasks, and neither waits for the other.
    _tasks.start(saveNotShow(_usecase, answer.doNotShow), "store the survey's do-not-show flag");
    _tasks.start(saveAnswered(_usecase), "store the survey as answered");
    _analytics->sendSatisfactionSurveyResult(answer.score);
}

void SatisfactionDialogViewModel::pressCloseButton()
{
    _tasks.start(saveNotShow(_usecase, _answer.state().doNotShow), "store the survey's do-not-show flag");
}

QCoro::Task<> SatisfactionDialogViewModel::waitForPending()
{
    // Completes once every store started by the buttons has finished.
    co_await _tasks.waitForAll();
}

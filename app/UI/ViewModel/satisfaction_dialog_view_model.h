#pragma once

#include "Model/UseCaseInterface/satisfaction_survey_dialog_usecase_if.h"
#include "UI/State/state_notifier.h"
#include "Utility/background_tasks.h"

#include <memory>

class GoogleAnalyticsManager;

// The satisfaction survey's answer: a level from 1 to 5 and the do-not-show-again box.
struct SatisfactionAnswer {
    // -1 while no level is chosen.
    int score = -1;
    bool doNotShow = false;

    bool operator==(const SatisfactionAnswer&) const = default;
    bool canSend() const { return score != -1; }
};

// What the survey dialog's buttons store and send; the stores hold the flag store, not
// this object, so they may end after the dialog has gone.
class SatisfactionDialogViewModel {
public:
    static constexpr int kScores[] = {1, 2, 3, 4, 5};

    SatisfactionDialogViewModel(std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> usecase,
                                std::shared_ptr<GoogleAnalyticsManager> analytics);

    StateNotifier<SatisfactionAnswer>& answer() { return _answer; }

    void OnSatisfactionIconPressed(int score);
    void setDoNotShow(bool doNotShow);
    // Both follow the dialog's closing.
    void pressSendButton();
    void pressCloseButton();
    QCoro::Task<> waitForPending();

private:
    std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> _usecase;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    StateNotifier<SatisfactionAnswer> _answer;
    BackgroundTasks _tasks{Logger("SatisfactionDialog")};
};

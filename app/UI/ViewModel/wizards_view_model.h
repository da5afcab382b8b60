#pragma once

#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "UI/State/state_notifier.h"
#include "UI/State/wizards_state.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The first-run state: reads what is settled at start and records each wizard answer,
// always storing it before the page's flag is cleared.
class WizardsViewModel : public StateNotifier<WizardsState> {
public:
    WizardsViewModel(std::shared_ptr<AppInitializeUseCaseIF> usecase, std::function<void()> closeApplicationWindow);

    QCoro::Task<> initialize();
    QCoro::Task<> agreePrivacyStatement();
    // Ends the application without storing anything.
    QCoro::Task<> disagreePrivacyStatement();
    QCoro::Task<> agreeUsageSurvey(bool allowed);
    QCoro::Task<> selectResident(bool keepRunning);
    QCoro::Task<> selectSaveLocation(QString path);

private:
    std::shared_ptr<AppInitializeUseCaseIF> _usecase;
    std::function<void()> _closeApplicationWindow;
};

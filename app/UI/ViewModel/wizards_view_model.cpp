/*
 * Loads into WizardsState which first-run pages are still due. Each answer method then awaits its
 * use-case saves and only afterwards clears that page's flag.
 */
#include "UI/ViewModel/wizards_view_model.h"

WizardsViewModel::WizardsViewModel(std::shared_ptr<AppInitializeUseCaseIF> usecase,
                                   std::function<void()> closeApplicationWindow)
    : _usecase(std::move(usecase)), _closeApplicationWindow(std::move(closeApplicationWindow))
{
}

QCoro::Task<> WizardsViewModel::initialize()
{
    // The checks run one after another, and their results go to copyWith in its positional order:
    // privacy, survey, resident, save location.
    const bool privacy = co_await _usecase->checkPrivacyStatement();
    const bool survey = co_await _usecase->checkUsageSurveyAnswered();
    // The keep-running page comes whenever the save-location page does.
    const bool resident = true;
    const bool saveLocation = co_await _usecase->checkSaveFolderPath();
    setState(state().copyWith(privacy, survey, resident, saveLocation));
}

QCoro::Task<> WizardsViewModel::agreePrivacyStatement()
{
    co_await _usecase->savePrivacyStatementVer();
    // The single argument is the first position, the privacy flag.
    setState(state().copyWith(false));
}

QCoro::Task<> WizardsViewModel::disagreePrivacyStatement()
{
    // Calls the close callback at once; co_return only makes this a coroutine like the other
    // answers.
    _closeApplicationWindow();
    co_return;
}

QCoro::Task<> WizardsViewModel::agreeUsageSurvey(bool allowed)
{
    co_await _usecase->saveUsageSurveyAnsweredParam(allowed);
    co_await _usecase->saveUsageSurverAnsweredVer();
    // The false lands in the second position, survey, and is set only after both saves have
    // completed.
    setState(state().copyWith({}, false));
}

QCoro::Task<> WizardsViewModel::selectResident(bool keepRunning)
{
    co_await _usecase->saveIsResident(keepRunning);
    // The third position is the keep-running flag.
    setState(state().copyWith({}, {}, false));
}

QCoro::Task<> WizardsViewModel::selectSaveLocation(QString path)
{
    co_await _usecase->saveSaveFolderPath(std::move(path));
    // The fourth position is the save-location flag.
    setState(state().copyWith({}, {}, {}, false));
}

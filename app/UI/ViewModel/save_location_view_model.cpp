/*
 * Runs the first-run save-location page. start proposes the default folder and shows it, and
 * selectFolder replaces the shown folder only with a pick that checkFolderPath accepts. finish
 * writes the options back, reports the shown folder, hides the window and hands that folder to the
 * wizards after a pause.
 */
#include "UI/ViewModel/save_location_view_model.h"

#include "UI/ViewModel/folder_pick_report.h"
#include "UI/ViewModel/google_analytics_manager.h"

#include <QCoroTimer>

SaveLocationViewModel::SaveLocationViewModel(Dependencies dependencies) : _deps(std::move(dependencies)) {}

QCoro::Task<> SaveLocationViewModel::start()
{
    const QString folder = co_await _deps.saveFolder->initWithDefaultPath();
    co_await _deps.analytics->getPreviousFolderPath(folder);
    _shownFolder.setState(folder);
}

QCoro::Task<SaveLocationViewModel::Pick> SaveLocationViewModel::selectFolder()
{
    const QString picked = co_await _deps.saveFolder->getFolderSetting();
    // Cancelling the picker returns "", which leaves the shown folder as it was.
    if (picked.isEmpty())
        co_return Pick::unchanged;
    const bool valid = co_await _deps.saveFolder->checkFolderPath(picked);
    if (!valid)
        co_return Pick::invalid;
    _shownFolder.setState(picked);
    co_return Pick::accepted;
}

QCoro::Task<> SaveLocationViewModel::finish()
{
    // The earlier pages stored their answers directly, so the cached options are read anew;
    // the first options are stored before the main window reads them.
    const AppOption stored = co_await _deps.options->refreshAppOption();
    co_await _deps.options->setAppOption(stored.copyWith({}, true, {}, {}, true));
    // The folder reported and handed on is the shown one, so after a cancelled or refused pick it
    // is still the proposed default.
    const QString folder = _shownFolder.state();
    _deps.analytics->sendConfirmFolderPathEvent(folder, true);
    // The window is hidden before the pause, so the pause runs with no page on screen.
    _deps.hideWindow();
    co_await QCoro::sleepFor(_deps.pauseBeforeMainBody);
    co_await _deps.wizards->selectSaveLocation(folder);
}

void SaveLocationViewModel::startLoad()
{
    _tasks.start(start(), "propose the default save folder");
}

void SaveLocationViewModel::startSelectFolder(std::function<QCoro::Task<>()> refused)
{
    _tasks.start(reportRefusedPick(selectFolder(), std::move(refused)), "pick the save folder");
}

void SaveLocationViewModel::startFinish()
{
    _tasks.start(finish(), "finish the first run");
}

QCoro::Task<> SaveLocationViewModel::dispose()
{
    co_await _tasks.waitForAll();
}

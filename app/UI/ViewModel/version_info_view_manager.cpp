/*
 * Runs the version screen's update check. The first start on a screen makes a use case through the
 * factory and records whether a newer version exists, unless dispose came first; later starts do
 * nothing. openUpdateApp and dispose reuse the most recent use case, each as a background task
 * that keep holds the use case alive for. waitForPending awaits every task started this way.
 */
#include "UI/ViewModel/version_info_view_manager.h"

namespace {

// Holds the use case until its task ends.
QCoro::Task<> keep([[maybe_unused]] std::shared_ptr<OrlmUsecaseIF> usecase, QCoro::Task<> task)
{
    co_await std::move(task);
}

} // namespace

VersionInfoViewManager::VersionInfoViewManager(std::function<std::unique_ptr<OrlmUsecaseIF>()> makeUsecase)
    : _makeUsecase(std::move(makeUsecase))
{
}

QCoro::Task<bool> VersionInfoViewManager::checkLatestVersion(AppLocale locale)
{
    // The local copy keeps this use case alive across the await even if _usecase changes
    // meanwhile.
    _usecase = _makeUsecase();
    auto usecase = _usecase;
    const bool newer = co_await usecase->isLatestVerAvailable(std::move(locale));
    co_return newer;
}

QCoro::Task<> VersionInfoViewManager::runCheck(AppLocale locale)
{
    const bool newer = co_await checkLatestVersion(std::move(locale));
    // An answer that arrives after dispose is dropped.
    if (!_disposed)
        _newer.setState(newer);
}

void VersionInfoViewManager::start(AppLocale locale)
{
    // One check per screen, and none after dispose.
    if (_checked || _disposed)
        return;
    _checked = true;
    _tasks.start(runCheck(std::move(locale)), "update check");
}

void VersionInfoViewManager::openUpdateApp()
{
    // Before any start there is no use case, and the request is ignored.
    if (_usecase)
        _tasks.start(keep(_usecase, _usecase->openUpdateApp()), "open the update");
}

void VersionInfoViewManager::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // Disposes the use case only if a check created one.
    if (_usecase)
        _tasks.start(keep(_usecase, _usecase->dispose()), "end the update check");
}

QCoro::Task<> VersionInfoViewManager::waitForPending()
{
    co_await _tasks.waitForAll();
}

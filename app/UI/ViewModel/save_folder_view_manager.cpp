/*
 * Drives the main view's save-folder strip. getNowDate fixes the date that openSaveFolder later
 * passes on. openSaveFolder runs only while no lock is set and then arms a kOpenLock timer that
 * clears the lock. updateTag blanks the folder picture when the tag moved the save folder.
 */
#include "UI/ViewModel/save_folder_view_manager.h"

SaveFolderViewManger::SaveFolderViewManger(Dependencies dependencies) : _deps(std::move(dependencies)) {}

QString SaveFolderViewManger::getNowDate()
{
    _date = _deps.clock->now().date().toString(QStringLiteral("yyyyMMdd"));
    return _date;
}

QCoro::Task<> SaveFolderViewManger::openSaveFolder(QString tag)
{
    // While the lock from an earlier opening is set, the request is dropped, not queued.
    if (_openLocked)
        co_return;
    co_await _deps.openSaveFolder->openFolder(_date, std::move(tag));
    disableProcess();
}

void SaveFolderViewManger::disableProcess()
{
    _openLocked = true;
    _openLock = _deps.clock->startTimer(kOpenLock, [this] { _openLocked = false; });
}

QCoro::Task<> SaveFolderViewManger::updateTag(QString tag)
{
    const bool changed = co_await _deps.setFolderTag(std::move(tag));
    if (changed)
        _deps.folderImage->showNothing();
}

void SaveFolderViewManger::startOpenSaveFolder(QString tag)
{
    _tasks.start(openSaveFolder(std::move(tag)), "open the save folder");
}

void SaveFolderViewManger::startUpdateTag(QString tag)
{
    _tasks.start(updateTag(std::move(tag)), "change the tag");
}

QCoro::Task<> SaveFolderViewManger::dispose()
{
    _openLock.reset();
    _openLocked = false;
    co_await _tasks.waitForAll();
}

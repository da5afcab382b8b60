#include "UI/ViewModel/save_folder_view_manager.h"

namespace {

QCoro::Task<> runKeepingAlive(std::shared_ptr<SaveFolderViewManger> manager,
                              QCoro::Task<> (SaveFolderViewManger::*step)(QString), QString value)
{
    auto task = (manager.get()->*step)(std::move(value));
    co_await std::move(task);
}

} // namespace

SaveFolderViewManger::SaveFolderViewManger(Dependencies dependencies) : _deps(std::move(dependencies)) {}

QString SaveFolderViewManger::getNowDate()
{
    _date = _deps.clock->now().date().toString(QStringLiteral("yyyyMMdd"));
    return _date;
}

QCoro::Task<> SaveFolderViewManger::openSaveFolder(QString tag)
{
    if (_openLocked)
        co_return;
    co_await _deps.openSaveFolder->openFolder(_date, std::move(tag));
    _tasks.start(disableProcess(), "lock the Open button");
}

QCoro::Task<> SaveFolderViewManger::disableProcess()
{
    // Kept alive by the task that started it.
    const auto self = shared_from_this();
    _openLocked = true;
    co_await _deps.clock->sleepFor(kOpenLock);
    _openLocked = false;
}

QCoro::Task<> SaveFolderViewManger::updateTag(QString tag)
{
    const bool changed = co_await _deps.setFolderTag(std::move(tag));
    if (changed)
        _deps.folderImage->showNothing();
}

void SaveFolderViewManger::startOpenSaveFolder(QString tag)
{
    _tasks.start(runKeepingAlive(shared_from_this(), &SaveFolderViewManger::openSaveFolder, std::move(tag)),
                 "open the save folder");
}

void SaveFolderViewManger::startUpdateTag(QString tag)
{
    _tasks.start(runKeepingAlive(shared_from_this(), &SaveFolderViewManger::updateTag, std::move(tag)),
                 "change the tag");
}

QCoro::Task<> SaveFolderViewManger::waitForPending()
{
    co_await _tasks.waitForAll();
}

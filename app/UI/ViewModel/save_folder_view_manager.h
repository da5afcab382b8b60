#pragma once

#include "Model/UseCaseInterface/open_save_folder_usecase_if.h"
#include "UI/State/folder_image_state_controller.h"
#include "Utility/background_tasks.h"
#include "Utility/clock.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The main view's save-folder strip: today's folder name, the Open action with its 2 s lock
// after an opening, and the tag handed to the receive run.
class SaveFolderViewManger {
public:
    static constexpr std::chrono::milliseconds kOpenLock{2000};

    struct Dependencies {
        std::unique_ptr<OpenSaveFolderUseCaseIF> openSaveFolder;
        // The receive run's save folder follows the tag; true when it changed.
        std::function<QCoro::Task<bool>(QString tag)> setFolderTag;
        std::shared_ptr<FolderImageStateController> folderImage;
        std::shared_ptr<Clock> clock;
    };

    explicit SaveFolderViewManger(Dependencies dependencies);

    // Today as YYYYMMDD, also the date the Open action uses.
    QString getNowDate();
    QCoro::Task<> openSaveFolder(QString tag);
    QCoro::Task<> updateTag(QString tag);
    bool isOpenLocked() const { return _openLocked; }
    // The folder picture's state, which the strip shows.
    const std::shared_ptr<FolderImageStateController>& folderImage() const { return _deps.folderImage; }

    // Starts the open or the tag change in this manager's tasks.
    void startOpenSaveFolder(QString tag);
    void startUpdateTag(QString tag);
    // Ends the Open lock and awaits the open and tag changes still running; the strip's owner
    // awaits it before letting this manager go.
    QCoro::Task<> dispose();

private:
    void disableProcess();

    Dependencies _deps;
    QString _date;
    bool _openLocked = false;
    // Ends the lock; destroyed with this manager, so the timer never outlives it.
    std::unique_ptr<ClockTimer> _openLock;
    BackgroundTasks _tasks{Logger("SaveFolderView")};
};

#pragma once

#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "UI/State/file_receive_state.h"
#include "UI/State/folder_image_state_controller.h"
#include "Utility/logger.h"

// What the receive callbacks need of the connection manager: its error dialogs (awaited
// until the user closes them) and its analytics reports.
class FileReceiveNoticesIF {
public:
    virtual ~FileReceiveNoticesIF() = default;

    virtual QCoro::Task<> showSaveFailedDialog(SaveFileErrorCode code) = 0;
    virtual QCoro::Task<> showStorageFullDialog() = 0;
    virtual void sendErrorCode() = 0;
    virtual void incrementReceiveCount() = 0;
    // Reports the number of files received in the run that ended.
    virtual void sendReceiveTwx2Count() = 0;
};

// The eleven callbacks that turn a run's steps into the receive state, the folder picture,
// dialogs and analytics. The three objects must outlive the run.
GetTwx2Callbacks makeFileReceiveCallbacks(FileReceiveStateNotifier& state, FolderImageStateController& folderImage,
                                          FileReceiveNoticesIF& notices, Logger logger);

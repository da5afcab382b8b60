/*
 * Connects each receive step reported through GetTwx2Callbacks to the receive state notifier, the
 * folder picture and the notices object. The lambdas capture those three objects by reference and
 * the logger by value. The two callbacks that show dialogs return QCoro tasks, which finish only
 * after the dialog has been awaited.
 */
#include "UI/State/file_receive_callbacks.h"

GetTwx2Callbacks makeFileReceiveCallbacks(FileReceiveStateNotifier& state, FolderImageStateController& folderImage,
                                          FileReceiveNoticesIF& notices, Logger logger)
{
    GetTwx2Callbacks c;
    // Reports the error code before publishing the failed step.
    c.pptxConvertFailed = [&state, &notices] {
        notices.sendErrorCode();
        state.pptxConvertFailed();
    };
    c.pptxConvertComplete = [&state] { state.pptxConvertComplete(); };
    c.pptxConverting = [&state] { state.pptxConverting(); };
    // A finished run first reports its received count, then publishes the end and resets the
    // picture to the empty folder.
    c.pollingEnd = [&state, &folderImage, &notices] {
        notices.sendReceiveTwx2Count();
        state.pollingEnd();
        folderImage.showNothing();
    };
    c.polling = [&state] { state.polling(); };
    c.fileReceiving = [&state, logger] {
        logger.info("Receiving a whiteboard file");
        state.fileReceiving();
    };
    // The state is published before the await, so listeners already see fileSaveFailed while the
    // dialog is open.
    c.fileSaveFailed = [&state, &notices](SaveFileErrorCode code) -> QCoro::Task<> {
        state.fileSaveFailed();
        co_await notices.showSaveFailedDialog(code);
    };
    // Counts the file, then switches the picture to the folder that has files.
    c.fileSaveComplete = [&state, &folderImage, &notices] {
        notices.incrementReceiveCount();
        state.fileSaveComplete();
        folderImage.showAvailable();
    };
    c.fileSaving = [&state, logger] {
        logger.info("Saving a whiteboard file");
        state.fileSaving();
    };
    c.pollingStop = [&state] { state.pollingStop(); };
    // Publishes storageFull and clears the picture before the dialog, which stays open until the
    // user closes it.
    c.storageFull = [&state, &folderImage, &notices]() -> QCoro::Task<> {
        state.storageFull();
        folderImage.showNothing();
        co_await notices.showStorageFullDialog();
    };
    return c;
}

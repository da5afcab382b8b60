// The whiteboard run of a connected projector, started by the event dispatcher.
#include "UI/ViewModel/connection_event_dispatcher.h"

#include "l10n/app_localizations.h"

// What the run's callbacks show and report, through the manager's dialogs and analytics.
class ConnectionEventDispatcher::FileReceiveNotices : public FileReceiveNoticesIF {
public:
    explicit FileReceiveNotices(ConnectionSession& session) : _session(session) {}

    // The first line always reports the failed save; a folder-creation failure adds the
    // save-folder setting hint, a file-creation failure the permission hint, and any other code
    // shows the first line alone.
    QCoro::Task<> showSaveFailedDialog(SaveFileErrorCode code) override
    {
        const AppLocalizations& lzd = _session.lzd();
        QString message = lzd.lzdErrStrFailSaveReceivedata();
        if (code == SaveFileErrorCode::createFolderError)
            message += "\n" + lzd.lzdErrStrSavefolderSetting();
        else if (code == SaveFileErrorCode::createFileError)
            message += "\n" + lzd.lzdErrStrSavefoldrPermissions();
        co_await _session.showOneButtonDialog(DialogType::error, std::move(message));
    }
    QCoro::Task<> showStorageFullDialog() override
    {
        const AppLocalizations& lzd = _session.lzd();
        // Same first line as a failed save, followed by the disk-full line.
        QString message = lzd.lzdErrStrFailSaveReceivedata() + "\n" + lzd.lzdErrStrSavefoldrDiskfull();
        co_await _session.showOneButtonDialog(DialogType::error, std::move(message));
    }
    void sendErrorCode() override { _session.deps.googleAnalyticsManager->sendErrorCode(); }
    void incrementReceiveCount() override { _session.deps.googleAnalyticsManager->incrementReceiveCount(); }
    void sendReceiveTwx2Count() override { _session.deps.googleAnalyticsManager->sendReceiveTwx2CountEvent(); }

private:
    ConnectionSession& _session;
};

QCoro::Task<> ConnectionEventDispatcher::_startFileReceive(PjInfoPtr pjInfo)
{
    // Created on the first run and kept for the dispatcher's lifetime, so later connections reuse
    // the same object.
    if (!_fileReceiveNotices)
        _fileReceiveNotices = std::make_shared<FileReceiveNotices>(_session);
    const auto& states = _session.states();
    GetTwx2Callbacks callbacks =
        makeFileReceiveCallbacks(*states.fileReceive, *states.folderImage, *_fileReceiveNotices, Logger("FileReceive"));
    // Receives the projector's address and manual-find flag; the run is started under the
    // session's task set, and an exception from it is caught and logged by handleConnected.
    co_await _session.deps.getTwx2Usecase->startFileReceive(pjInfo->ipAddress, pjInfo->isFindManualMode,
                                                            std::move(callbacks), _session.tasks);
}

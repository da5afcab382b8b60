// The whiteboard run of a connected projector, started by the connection manager.
#include "UI/ViewModel/connection_manager.h"

#include "l10n/app_localizations.h"

// What the run's callbacks show and report, through the manager's dialogs and analytics.
class ConnectionManager::FileReceiveNotices : public FileReceiveNoticesIF {
public:
    explicit FileReceiveNotices(ConnectionManager& manager) : _manager(manager) {}

    QCoro::Task<> showSaveFailedDialog(SaveFileErrorCode code) override
    {
        const AppLocalizations& lzd = _manager.lzd();
        QString message = lzd.lzdErrStrFailSaveReceivedata();
        if (code == SaveFileErrorCode::createFolderError)
            message += "\n" + lzd.lzdErrStrSavefolderSetting();
        else if (code == SaveFileErrorCode::createFileError)
            message += "\n" + lzd.lzdErrStrSavefoldrPermissions();
        co_await _manager.showOneButtonDialog(DialogType::error, std::move(message));
    }
    QCoro::Task<> showStorageFullDialog() override
    {
        const AppLocalizations& lzd = _manager.lzd();
        QString message = lzd.lzdErrStrFailSaveReceivedata() + "\n" + lzd.lzdErrStrSavefoldrDiskfull();
        co_await _manager.showOneButtonDialog(DialogType::error, std::move(message));
    }
    void sendErrorCode() override { _manager.googleAnalyticsManager().sendErrorCode(); }
    void incrementReceiveCount() override { _manager.googleAnalyticsManager().incrementReceiveCount(); }
    void sendReceiveTwx2Count() override { _manager.googleAnalyticsManager().sendReceiveTwx2CountEvent(); }

private:
    ConnectionManager& _manager;
};


QCoro::Task<> ConnectionManager::_startFileReceive(PjInfoPtr pjInfo)
{
    if (!_fileReceiveNotices)
        _fileReceiveNotices = std::make_shared<FileReceiveNotices>(*this);
    auto& states = _deps.states;
    GetTwx2Callbacks callbacks =
        makeFileReceiveCallbacks(*states.fileReceive, *states.folderImage, *_fileReceiveNotices, Logger("FileReceive"));
    const QString address = fileReceiveAddress(pjInfo->ipAddress, pjInfo->isFindManualMode);
    co_await startFileReceive(*_deps.getTwx2Usecase, address, std::move(callbacks), _tasks);
}

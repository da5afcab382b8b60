/*
 * Opens the annotation folder for a given date and optional tag in the file manager. It first
 * reads the configured base folder from persistence. If that read throws, it hands an open with an
 * empty path to the background tasks and returns without waiting for it. Otherwise it opens the
 * dated folder under the base when that folder exists, and falls back to the base itself.
 */
#include "Model/UseCase/open_save_folder_usecase.h"

#include "Model/GatewayInterface/setting_values.h"
#include "Utility/native_path.h"

#include <QFileInfo>

namespace {

// Takes the opener by shared pointer value, so the opener stays alive for as long as this
// unawaited task runs.
QCoro::Task<> openUnawaited(std::shared_ptr<OpenFileSystemIF> openFileSystem, QString path)
{
    co_await openFileSystem->openFileSystem(std::move(path));
}

} // namespace

OpenSaveFolderUseCase::OpenSaveFolderUseCase(std::unique_ptr<PersistenceServiceIF> persistenceService,
                                             std::shared_ptr<OpenFileSystemIF> openFileSystem, Logger logger)
    : _persistenceService(std::move(persistenceService)),
      _openFileSystem(std::move(openFileSystem)),
      _logger(logger),
      _tasks(logger)
{
}

QCoro::Task<> OpenSaveFolderUseCase::openFolder(QString date, QString tag)
{
    QString base;
    bool read = false;
    try {
        const QString stored = co_await _persistenceService->loadStrDataLocal(
            QString::fromLatin1(SettingValue::kAnnotationFileFolderPath));
        base = stored;
        read = true;
    } catch (const std::exception& e) {
        _logger.debug(std::string("Error read persistence: ") + e.what());
    }
    if (!read) {
        _tasks.start(openUnawaited(_openFileSystem, QString()), "open the file manager");
        co_return;
    }
    // Date D with tag T gives base joined with D_T. An empty tag gives base joined with D.
    const QString dated = joinNativePath(base, tag.isEmpty() ? date : date + u'_' + tag);
    // The date-only folder is never a stand-in for a tagged one.
    const QString folder = QFileInfo(dated).isDir() ? dated : base;
    _logger.debug("Open folder: " + base.toStdString());
    co_await _openFileSystem->openFileSystem(folder);
}

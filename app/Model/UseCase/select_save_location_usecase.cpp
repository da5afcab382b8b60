#include "Model/UseCase/select_save_location_usecase.h"

#include "Utility/native_path.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

SelectSaveLocationUseCase::SelectSaveLocationUseCase(Logger logger) : _logger(std::move(logger)) {}

QCoro::Task<QString> SelectSaveLocationUseCase::getAppDefaultFolderPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw std::runtime_error("No Documents folder");
    const QString folder = joinNativePath(documents, QStringLiteral("Zelvo Tavlo"));
    if (QDir().mkpath(folder))
        co_return folder;
    _logger.error("Failed to create folder: " + folder.toStdString());
    co_return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

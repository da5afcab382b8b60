/*
 * Keeps one text file in the per-user application data folder. init fixes its path once and, when
 * the file is missing, creates it empty along with its folders; readFile, writeFile and deleteFile
 * then act on that path. A failed create, read or write throws GeneralException whose message
 * begins with the action tried. A failed delete is only logged.
 */
#include "Model/Driver/support_directory_io.h"

#include "Model/DriverInterface/persistence_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <stdexcept>

namespace {

// Joins the action and the reason, as in "Failed to read file: " + "Invalid UTF-8 data".
GeneralException failure(const char* what, const QString& reason)
{
    return GeneralException(what + reason.toStdString());
}

} // namespace

SupportDirectoryIO::SupportDirectoryIO(Logger logger) : _logger(std::move(logger)) {}

QCoro::Task<> SupportDirectoryIO::init(QString fileName)
{
    // The path is set before anything is created, so even an init that threw counts as the one
    // call.
    if (!_path.isEmpty())
        throw std::logic_error("SupportDirectoryIO::init called twice");
    _path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(fileName);
    // An existing file is kept as it is, content included.
    if (QFileInfo::exists(_path)) {
        _logger.debug("Already Exitsts " + _path.toStdString());
        co_return;
    }
    const QString folder = QFileInfo(_path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // fails here.
    if (!QDir().mkpath(folder))
        throw failure("Failed to create file: ", QStringLiteral("Cannot create folder ") + folder);
    QFile file(_path);
    // Opening write-only creates the empty file; it is closed when file leaves scope.
    if (!file.open(QIODevice::WriteOnly))
        throw failure("Failed to create file: ", file.errorString());
    _logger.debug("Created file: " + _path.toStdString());
}

QCoro::Task<QString> SupportDirectoryIO::readFile()
{
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure("Failed to read file: ", file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll reports no failure by itself, so the device's error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw failure("Failed to read file: ", file.errorString());
    // Stateless: a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The whole file is decoded at once; any bad byte sequence sets hasError, and the text is then
    // refused.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw failure("Failed to read file: ", QStringLiteral("Invalid UTF-8 data"));
    co_return text;
}

QCoro::Task<> SupportDirectoryIO::writeFile(QString text)
{
    QSaveFile file(_path);
    const QByteArray bytes = text.toUtf8();
    // The steps stop at the first failure. A QSaveFile that is never committed drops its temporary
    // file, so the old file stays whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failure("Failed to write file: ", file.errorString());
    _logger.debug("Wrote file: " + _path.toStdString());
    co_return;
}

QCoro::Task<> SupportDirectoryIO::deleteFile()
{
    QFile file(_path);
    // A file that is already gone also makes remove fail; that is logged as an error, not thrown.
    if (file.remove())
        _logger.debug("Deleted file: " + _path.toStdString());
    else
        _logger.error("Failed to delete file: " + file.errorString().toStdString());
    co_return;
}

#include "worker/parent/handed_file.h"

#include <QFile>

HandedFile readHandedFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {HandedFile::Outcome::unreadable, {}, file.errorString()};
    // A regular file tells its size; a pipe or a device says 0 and is bounded by the read below.
    if (file.size() > maxBytes)
        return {HandedFile::Outcome::tooLarge, {}, {}};
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {HandedFile::Outcome::unreadable, {}, file.errorString()};
    if (bytes.size() > maxBytes)
        return {HandedFile::Outcome::tooLarge, {}, {}};
    return {HandedFile::Outcome::read, std::move(bytes), {}};
}

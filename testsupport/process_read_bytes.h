#pragma once

#include <QFile>

// The bytes this process has read through read(2) and the like so far (rchar of /proc/self/io),
// to tell a file read whole from one left unread; -1 when the system does not say.
inline qint64 processReadBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go: a line at a time would count the reads of the file itself between lines.
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

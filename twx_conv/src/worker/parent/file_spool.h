#pragma once

#include <QByteArray>
#include <QTemporaryFile>

#include <optional>

// Bytes put aside in a temporary file of this user's (readable by the user alone, and on Linux
// without a name as long as none is asked for, so nothing of it stays on disk however the
// process ends), out of the process's memory, and read back when they are needed again.
class FileSpool {
public:
    struct Place {
        qint64 offset = 0;
        qint64 size = 0;
    };

    // Where the bytes went; nothing when the spool cannot take them (no temporary folder, a
    // full disk), and the caller keeps them itself.
    std::optional<Place> put(const QByteArray& bytes);
    // The bytes put at `place`; nothing when they cannot be read back.
    std::optional<QByteArray> read(Place place);
    // A descriptor that reads the spool and cannot write it, for a worker to read its files from
    // (closed on exec until the child keeps it); nothing when there is no spool or none can be
    // opened.
    std::optional<int> readOnlyHandle();

    FileSpool() = default;
    FileSpool(const FileSpool&) = delete;
    FileSpool& operator=(const FileSpool&) = delete;
    ~FileSpool();

private:
    QTemporaryFile _file;
    qint64 _end = 0;
    int _readOnly = -1;
};

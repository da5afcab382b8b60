#pragma once

#include <QByteArray>
#include <QString>

// A stored file handed to the converter by its path, read only as far as the converter's bound:
// a file past it costs a look at its size, and one that grows past it while it is read costs
// the bound and a byte.
struct HandedFile {
    enum class Outcome { read, tooLarge, unreadable };

    Outcome outcome = Outcome::read;
    QByteArray bytes; // when read
    QString error;    // the system's reason, when unreadable
};

HandedFile readHandedFile(const QString& path, qint64 maxBytes);

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

// The archive would pass what a ZIP file without its 64-bit extension can record.
class ZipWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a ZIP archive into memory, entries in the order they are added. Compressed entries
// are deflated (and kept stored when that does not make them smaller); the others are stored.
// The entries are checksummed and deflated when the archive is finished, on a few threads.
class ZipWriter {
public:
    explicit ZipWriter(QDateTime modified = QDateTime::currentDateTime());

    void addDirectory(const QString& name); // a trailing "/" is added when missing
    void addFile(const QString& name, QByteArray content, bool compress);
    // An entry whose content `make` answers on one of the packing threads, when the archive is
    // finished: making it may be the larger part of the work.
    void addFileMadeLater(const QString& name, std::function<QByteArray()> make, bool compress);
    // The whole archive; the writer is empty afterwards.
    QByteArray finish();

private:
    static constexpr size_t kMaxPackThreads = 8;

    struct Entry {
        QByteArray name;                  // UTF-8
        QByteArray data;                  // as added, and once packed as written: deflated or stored
        std::function<QByteArray()> make; // the content, when it is made while packing
        bool compress = false;
        qsizetype packedSize = 0;
        quint32 crc = 0;
        quint64 size = 0; // uncompressed
        bool deflated = false;
        bool directory = false;
    };

    void add(Entry entry);
    // Records the size of the entry's content; throws for one too large for the format.
    static void takeContent(Entry& entry);
    static void pack(Entry& entry);
    void packAll();

    std::vector<Entry> _entries;
    quint16 _dosTime = 0;
    quint16 _dosDate = 0;
};
